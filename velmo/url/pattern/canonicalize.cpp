#include "velmo/url/pattern/canonicalize.h"

#include <utility>

#include "velmo/url/url.h"

namespace velmo::url {

namespace {

constexpr std::string_view kDummyInput = "https://dummy.invalid/";

std::unexpected<UrlPatternError> url_error(std::string_view component, std::string_view value) {
  return pattern_fail(UrlPatternErrorKind::url,
                      "invalid " + std::string(component) + " '" + message_excerpt(value) + "'");
}

// The parser's starting points for the canonicalisers, parsed once: the texts are fixed, so
// they always parse, and a copy is far cheaper than a parse.
Url parse_fixed(std::string_view input) {
  auto url = Url::parse(input);
  return url ? std::move(*url) : Url();
}

Url dummy_url() {
  static const Url url = parse_fixed(kDummyInput);
  return url;
}
Url dummy_url_with_query() {
  static const Url url = parse_fixed("https://dummy.invalid/?");
  return url;
}
Url dummy_url_with_fragment() {
  static const Url url = parse_fixed("https://dummy.invalid/#");
  return url;
}

// A dummy URL of `scheme`, for the default-port rule.
std::optional<Url> dummy_url_for_scheme(std::string_view scheme) {
  static const Url https = parse_fixed(kDummyInput);
  static const Url http = parse_fixed("http://dummy.invalid/");
  static const Url no_default = parse_fixed("velmo-no-default://dummy.invalid/");
  if (scheme.empty()) return no_default;
  if (scheme == "https") return https;
  if (scheme == "http") return http;
  auto url = Url::parse(std::string(scheme) + "://dummy.invalid/");
  if (!url) return std::nullopt;
  return std::move(*url);
}

template <class Optional>
std::string or_empty(const Optional& value) {
  return value ? std::string(*value) : std::string();
}

}  // namespace

PatternResult<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // Already canonical, and what nearly every pattern names.
  if (value == "https" || value == "http") return std::string(value);
  auto url = Url::parse(std::string(value) + "://dummy.invalid/");
  if (!url) return url_error("protocol", value);
  return std::string(url->scheme());
}

PatternResult<std::string> canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.set_username(value);
  return std::string(url.username());
}

PatternResult<std::string> canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.set_password(value);
  return std::string(url.password());
}

PatternResult<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  if (!url.parse_with_override(value, ParserState::hostname)) return url_error("hostname", value);
  return std::string(url.hostname());
}

PatternResult<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') return url_error("IPv6 hostname", value);
    result += (c >= 'A' && c <= 'F') ? static_cast<char>(c | 0x20) : c;
  }
  return result;
}

PatternResult<std::string> canonicalize_port(std::string_view value,
                                             std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // The scheme decides which port is the default one that the parser drops. Without a scheme
  // (or with an empty one) no port is the default, as for a scheme the parser does not know.
  auto dummy = dummy_url_for_scheme(protocol.value_or(std::string_view()));
  if (!dummy) return url_error("port", value);
  Url& url = *dummy;
  if (!url.parse_with_override(value, ParserState::port)) return url_error("port", value);
  return std::string(url.port());
}

PatternResult<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  Url url = dummy_url();
  // The pathname setter empties the path, then parses from the path-start state.
  url.set_pathname(modified);
  std::string result(url.pathname());
  if (!leading_slash) result.erase(0, 2);
  return result;
}

PatternResult<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The opaque-path state: tabs and newlines vanish, the path ends at "?" or "#", and C0
  // controls and non-ASCII are percent-encoded.
  std::string cleaned;
  cleaned.reserve(value.size());
  for (char c : value) {
    if (c == '?' || c == '#') break;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    cleaned += c;
  }
  return percent_encode(cleaned, PercentEncodeSet::c0_control);
}

PatternResult<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url_with_query();
  if (!url.parse_with_override(value, ParserState::query)) return url_error("search", value);
  return or_empty(url.query());
}

PatternResult<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url_with_fragment();
  if (!url.parse_with_override(value, ParserState::fragment)) return url_error("hash", value);
  return or_empty(url.fragment());
}

}  // namespace velmo::url
