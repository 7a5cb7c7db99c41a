#pragma once

#include <string>

namespace velmo::url {

enum class PartKind {
  fixed_text,        // matches its value literally
  regexp,            // a custom regular expression
  segment_wildcard,  // anything up to the next delimiter
  full_wildcard,     // anything
};

enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
  PartKind kind = PartKind::fixed_text;
  std::string value;  // fixed text, or the regexp of a regexp part
  PartModifier modifier = PartModifier::none;
  std::string name;
  std::string prefix;
  std::string suffix;

  bool operator==(const Part&) const = default;
};

// The per-component settings: the segment delimiter and the prefix a "{...}" group may omit
// (each empty or one ASCII code point).
struct PartOptions {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;

  static PartOptions defaults() { return {}; }
  static PartOptions hostname() { return {".", "", false}; }
  static PartOptions pathname() { return {"/", "/", false}; }
};

std::string_view modifier_text(PartModifier modifier) noexcept;

}  // namespace velmo::url
