#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

enum class TokenKind {
  open,            // "{"
  close,           // "}"
  regexp,          // "(" ... ")", value without the parentheses
  name,            // ":" name, value without the colon
  character,       // any other code point
  escaped_char,    // "\" and one code point, value without the backslash
  other_modifier,  // "?" or "+"
  asterisk,        // "*"
  end,             // after the last code point
  invalid_char,    // a malformed piece, lenient policy only
};

// Strict fails on a malformed piece; lenient turns it into an invalid_char token.
enum class TokenizePolicy { strict, lenient };

struct Token {
  TokenKind kind = TokenKind::end;
  std::size_t index = 0;  // byte offset of the token's first code point in the input
  std::string value;
};

// The input must be valid UTF-8 (callers pass scalar-value strings).
PatternResult<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

// Whether `cp` may stand in a group name, at its start when `first`.
bool is_valid_name_code_point(char32_t cp, bool first) noexcept;

}  // namespace velmo::url
