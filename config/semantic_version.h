#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"

namespace orvanel::config {

// A version number after Semantic Versioning 2.0.0.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;     // dot-separated identifiers, without the leading "-"
  std::string build_metadata;  // dot-separated identifiers, without the leading "+"

  // Strict: the whole text must be a version, with no surrounding space and no "v" prefix.
  static velmo::Result<SemanticVersion> parse(std::string_view text);

  std::string to_string() const;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace orvanel::config
