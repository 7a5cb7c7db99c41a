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

velmo::Error UrlPatternError::to_error() const {
  std::string text(to_string(kind));
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return velmo::Error::make(velmo::ErrorKind::parse, std::move(text));
}

}  // namespace velmo::url
