#include "velmo/url/glob/utf8_decode.h"

#include "velmo/text/utf8.h"

namespace velmo::url::glob_detail {

std::optional<std::u32string> decode_utf8(std::string_view text, std::size_t* bad_at) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = velmo::text::next_code_point(text, pos);
    if (!cp) {
      if (bad_at) *bad_at = out.size();
      return std::nullopt;
    }
    out.push_back(*cp);
  }
  return out;
}

}  // namespace velmo::url::glob_detail
