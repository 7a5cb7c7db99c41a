#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/diag/error.h"

namespace velmo::url {

// Where and why a glob text was rejected. `position` counts characters (code points), not bytes.
struct GlobError {
  std::size_t position = 0;
  std::string message;
};

// A glob over labels: literals, "?", "*", "**" as a whole path component, and "[...]" / "[!...]"
// classes. Matching is case-sensitive and treats "/" and "\" as the same separator.
// Immutable once parsed; safe to share between threads.
class GlobPattern {
 public:
  struct Range {
    char32_t first;
    char32_t last;  // inclusive; equal to `first` for a single member
  };
  enum class TokenKind { literal, any_char, any_run, recursive_run, char_class, negated_class };
  struct Token {
    TokenKind kind;
    char32_t ch = 0;             // literal only
    std::vector<Range> members;  // classes only
  };

  static std::expected<GlobPattern, GlobError> parse(std::string_view text);

  // True when the whole of `text` matches. Text that is not valid UTF-8 never matches.
  bool matches(std::string_view text) const;

  const std::string& source() const noexcept { return source_; }
  const std::vector<Token>& tokens() const noexcept { return tokens_; }

 private:
  std::string source_;
  std::vector<Token> tokens_;
};

// For callers that report through the common error type: "<message> at character <position>".
Error to_error(const GlobError& error);

}  // namespace velmo::url
