#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/text/utf8.h"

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

using velmo::text::append_utf8;

}  // namespace velmo::url::pattern_detail
