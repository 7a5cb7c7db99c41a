#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::url::pattern_detail {

struct DecodedCodePoint {
  char32_t value;
  std::size_t length;  // bytes taken, at least 1
};

// Decodes the code point at `text[pos]` (pos < size). A malformed sequence decodes as
// U+FFFD taking one byte, so a walk over any bytes always advances.
DecodedCodePoint decode_at(std::string_view text, std::size_t pos) noexcept;

// The text with every malformed sequence replaced by U+FFFD, as a scalar-value string.
std::string to_scalar_value_string(std::string_view text);

void append_utf8(std::string& out, char32_t cp);

}  // namespace velmo::url::pattern_detail
