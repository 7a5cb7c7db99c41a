#include "velmo/url/pattern/url_parts.h"

#include "velmo/url/url.h"

namespace velmo::url {

namespace {

template <class Optional>
std::string or_empty(const Optional& value) {
  return value ? std::string(*value) : std::string();
}

}  // namespace

UrlParts url_parts(const Url& url) {
  return UrlParts{
      std::string(url.scheme()),   std::string(url.username()), std::string(url.password()),
      std::string(url.hostname()), std::string(url.port()),     std::string(url.pathname()),
      or_empty(url.query()),       or_empty(url.fragment()),    url.has_opaque_path()};
}

std::optional<UrlParts> parse_url_parts(std::string_view input,
                                        std::optional<std::string_view> base) {
  std::optional<Url> base_url;
  if (base) {
    auto parsed = Url::parse(*base);
    if (!parsed) return std::nullopt;
    base_url = std::move(*parsed);
  }
  auto url = Url::parse(input, base_url ? &*base_url : nullptr);
  if (!url) return std::nullopt;
  return url_parts(*url);
}

bool is_special_scheme_name(std::string_view scheme) noexcept {
  return is_special_scheme(scheme);
}

}  // namespace velmo::url
