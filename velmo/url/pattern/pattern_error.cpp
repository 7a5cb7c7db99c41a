#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

std::string_view to_string(UrlPatternErrorKind kind) noexcept {
  switch (kind) {
    case UrlPatternErrorKind::base_url_required: return "base URL required";
    case UrlPatternErrorKind::tokenizer: return "tokenizer error";
    case UrlPatternErrorKind::parser: return "parser error";
    case UrlPatternErrorKind::url: return "URL error";
    case UrlPatternErrorKind::regex: return "regular-expression error";
  }
  return "URL pattern error";
}

std::string message_excerpt(std::string_view text) {
  constexpr std::size_t kMax = 64;
  if (text.size() <= kMax) return std::string(text);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

velmo::Error UrlPatternError::to_error() const {
  std::string text(to_string(kind));
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return velmo::Error::make(velmo::ErrorKind::parse, std::move(text));
}

}  // namespace velmo::url
