#pragma once

// Domain names to their ASCII form for the host parser (URL Standard "domain to ASCII" with
// beStrict false).

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "velmo/url/url.h"

namespace velmo::url {

// Lowercases an all-ASCII domain, "xn--" labels included; any other goes through UTS #46
// processing. Fails on a UTS #46 error, an empty result or a forbidden domain code point.
std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain);

namespace detail {

// UTS #46 ToASCII with the URL Standard's options: CheckHyphens, VerifyDnsLength,
// UseSTD3ASCIIRules and Transitional_Processing off; CheckBidi and CheckJoiners on; invalid
// Punycode is an error. `domain` is UTF-8; ill-formed sequences count as U+FFFD.
// The one place that calls an IDNA library, so that a platform can bring its own.
std::expected<std::string, UrlError> uts46_to_ascii(std::string_view domain);

// How often domain_to_ascii has needed UTS #46 processing on the calling thread, so that a test
// can tell the cases that depend on the system's IDNA library from those that do not.
std::size_t uts46_requests_on_this_thread() noexcept;

}  // namespace detail
}  // namespace velmo::url
