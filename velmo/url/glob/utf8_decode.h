#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::url::glob_detail {

// Decodes the code point at `text[pos]` and advances `pos`; nullopt on a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included), leaving `pos` unchanged.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) noexcept;

// The whole text as code points, or nullopt with `bad_at` set to the character index of the
// first malformed sequence.
std::optional<std::u32string> decode_utf8(std::string_view text, std::size_t* bad_at = nullptr);

}  // namespace velmo::url::glob_detail
