#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::text {

// Decodes the code point at `text[pos]` (pos < size) and advances `pos` past it; nullopt on a
// malformed sequence (overlong forms, surrogates and values past U+10FFFF included), leaving
// `pos` unchanged.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) noexcept;

// Strict UTF-8 in the sense of next_code_point().
bool is_valid_utf8(std::string_view text) noexcept;

// Appends `cp` (at most U+10FFFF) in the UTF-8 form; a surrogate gets the three-byte form that no
// strict reader accepts.
void append_utf8(std::string& out, char32_t cp);

}  // namespace velmo::text
