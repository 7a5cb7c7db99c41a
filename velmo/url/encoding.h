#pragma once

// Byte-level helpers shared by the parser, the host parser and the percent-encoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "velmo/url/url.h"

namespace velmo::url::detail {

inline bool is_ascii_alpha(char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_hex(char c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline bool is_ascii_alnum(char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}
inline int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Length of the UTF-8 sequence at `i`, or the negated length of its maximal ill-formed subpart
// (at least 1), which a decoder replaces by one U+FFFD.
int utf8_sequence(std::string_view s, size_t i);

// Appends `input` to `out`, percent-encoding the bytes in `set`.
void append_percent_encoded(std::string& out, std::string_view input, PercentEncodeSet set);

// True when every byte of `input` may be copied unchanged under `set`.
bool needs_no_encoding(std::string_view input, PercentEncodeSet set);

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

}  // namespace velmo::url::detail
