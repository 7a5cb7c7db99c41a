#include "velmo/url/encoding.h"
#include "velmo/url/host_parsers.h"
#include "velmo/url/idna.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace detail {

std::expected<Host, UrlError> parse_opaque_host(std::string_view input) {
  for (char c : input)
    if (is_forbidden_host_code_point(c))
      return std::unexpected(UrlError{std::string("forbidden code point in host: '") + c + "'"});
  Host host{HostKind::opaque, {}};
  append_percent_encoded(host.serialized, input, PercentEncodeSet::c0_control);
  return host;
}

}  // namespace detail

std::expected<Host, UrlError> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2)
      return std::unexpected(UrlError{"IPv6 address without closing bracket"});
    auto address = detail::parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    Host host{HostKind::ipv6, "["};
    detail::serialize_ipv6(host.serialized, *address);
    host.serialized += ']';
    return host;
  }
  if (is_opaque) {
    if (input.empty()) return Host{HostKind::empty, {}};
    return detail::parse_opaque_host(input);
  }

  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::unexpected(ascii.error());
  if (detail::ends_in_a_number(*ascii)) {
    auto address = detail::parse_ipv4(*ascii);
    if (!address) return std::unexpected(address.error());
    Host host{HostKind::ipv4, {}};
    detail::serialize_ipv4(host.serialized, *address);
    return host;
  }
  return Host{HostKind::domain, std::move(*ascii)};
}

}  // namespace velmo::url
