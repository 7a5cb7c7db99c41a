#include "velmo/url/pattern/utf8.h"

#include "velmo/text/utf8.h"

namespace velmo::url::pattern_detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

DecodedCodePoint decode_at(std::string_view text, std::size_t pos) noexcept {
  std::size_t next = pos;
  const auto cp = velmo::text::next_code_point(text, next);
  if (!cp) return {kReplacement, 1};
  return {*cp, next - pos};
}

std::string to_scalar_value_string(std::string_view text) {
  if (velmo::text::is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedCodePoint cp = decode_at(text, pos);
    if (cp.length == 1 && cp.value == kReplacement) {
      append_utf8(out, kReplacement);
    } else {
      out.append(text.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

}  // namespace velmo::url::pattern_detail
