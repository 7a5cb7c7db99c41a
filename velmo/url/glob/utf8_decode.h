#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::url::glob_detail {

// The whole text as code points (see velmo::text::next_code_point), or nullopt with `bad_at` set to
// the character index of the first malformed sequence.
std::optional<std::u32string> decode_utf8(std::string_view text, std::size_t* bad_at = nullptr);

}  // namespace velmo::url::glob_detail
