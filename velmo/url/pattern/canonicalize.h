#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

// The component canonicalisers: each runs the URL parser over one component's text, so the
// fixed text of a pattern is written as the parser writes an address. Empty stays empty; a
// text the parser refuses is a URL error.
PatternResult<std::string> canonicalize_protocol(std::string_view value);
PatternResult<std::string> canonicalize_username(std::string_view value);
PatternResult<std::string> canonicalize_password(std::string_view value);
PatternResult<std::string> canonicalize_hostname(std::string_view value);
PatternResult<std::string> canonicalize_ipv6_hostname(std::string_view value);
PatternResult<std::string> canonicalize_port(
    std::string_view value, std::optional<std::string_view> protocol = std::nullopt);
PatternResult<std::string> canonicalize_pathname(std::string_view value);
PatternResult<std::string> canonicalize_opaque_pathname(std::string_view value);
PatternResult<std::string> canonicalize_search(std::string_view value);
PatternResult<std::string> canonicalize_hash(std::string_view value);

}  // namespace velmo::url
