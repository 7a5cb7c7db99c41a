#include "velmo/url/idna.h"

#include "velmo/url/encoding.h"

namespace velmo::url {
namespace {

// Such a domain is only lowercased, its "xn--" labels taken as written even where they would not
// decode: pages depend on that, and nearly every host is one.
bool is_ascii(std::string_view domain) {
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

thread_local std::size_t uts46_requests = 0;

}  // namespace

std::size_t detail::uts46_requests_on_this_thread() noexcept {
  return uts46_requests;
}

std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    result.resize(domain.size());
    for (size_t i = 0; i < domain.size(); ++i) result[i] = detail::to_lower(domain[i]);
  } else {
    ++uts46_requests;
    auto converted = detail::uts46_to_ascii(domain);
    if (!converted) return converted;
    result = std::move(*converted);
  }
  if (result.empty()) return std::unexpected(UrlError{"empty host"});
  for (char c : result)
    if (detail::is_forbidden_domain_code_point(c))
      return std::unexpected(UrlError{std::string("forbidden code point in domain: '") + c + "'"});
  return result;
}

}  // namespace velmo::url
