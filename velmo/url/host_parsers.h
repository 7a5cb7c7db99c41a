#pragma once

// The pieces of the host parser, each in its own file.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "velmo/url/url.h"

namespace velmo::url::detail {

using Ipv6Address = std::array<uint16_t, 8>;

std::expected<uint32_t, UrlError> parse_ipv4(std::string_view input);
bool ends_in_a_number(std::string_view input);
void serialize_ipv4(std::string& out, uint32_t address);

std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view input);
void serialize_ipv6(std::string& out, const Ipv6Address& address);  // without brackets

std::expected<Host, UrlError> parse_opaque_host(std::string_view input);

}  // namespace velmo::url::detail
