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

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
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
