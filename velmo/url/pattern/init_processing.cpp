/*
 * Resolves a set of URL components against an optional base URL, passing pattern texts through
 * almost as written and sending url texts through the canonicalisers. process_init starts from the
 * defaults, lets the base fill what the input leaves open, then writes the input's own components
 * over the result. The protocol is settled before the port and pathname, whose canonicalising
 * depends on it. The first component that fails ends the call with its error.
 */
#include "velmo/url/pattern/init_processing.h"

#include "velmo/url/pattern/canonicalize.h"
#include "velmo/url/pattern/regex_text.h"
#include "velmo/url/pattern/url_parts.h"

namespace velmo::url {

namespace {

std::string_view strip_prefix(std::string_view value, char c) {
  if (!value.empty() && value.front() == c) value.remove_prefix(1);
  return value;
}

// One trailing ':' is dropped for both types, so "https:" and "https" give the same result.
PatternResult<std::string> process_protocol(std::string_view value, InitType type) {
  if (!value.empty() && value.back() == ':') value.remove_suffix(1);
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_protocol(value);
}

PatternResult<std::string> process_plain(
    std::string_view value, InitType type,
    PatternResult<std::string> (*canonicalize)(std::string_view)) {
  if (type == InitType::pattern) return std::string(value);
  return canonicalize(value);
}

PatternResult<std::string> process_port(std::string_view port, std::string_view protocol,
                                        InitType type) {
  if (type == InitType::pattern) return std::string(port);
  return canonicalize_port(port, protocol);
}

// An empty protocol is treated like a special scheme, so a path whose scheme is unknown gets the
// ordinary canonicaliser rather than the opaque one.
PatternResult<std::string> process_pathname(std::string_view pathname, std::string_view protocol,
                                            InitType type) {
  if (type == InitType::pattern) return std::string(pathname);
  if (protocol.empty() || is_special_scheme_name(protocol)) return canonicalize_pathname(pathname);
  return canonicalize_opaque_pathname(pathname);
}

// A value taken from the base URL is literal text; as part of a pattern it must be escaped.
std::string base_value(std::string_view value, InitType type) {
  if (type != InitType::pattern) return std::string(value);
  return escape_pattern_string(value);
}

// In a pattern the leading slash may also be escaped or open a group, so "\/a" and "{/a}" count as
// absolute; for a url only a plain '/' does.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

}  // namespace

PatternResult<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                           const UrlPatternInit& defaults) {
  UrlPatternInit result = defaults;
  result.base_url.reset();
  std::optional<UrlParts> base;

// Either stores the value in target or returns the error from process_init. The do-while makes it
// one statement, so it can follow an if without braces.
#define VELMO_TRY_SET(target, expr)                                \
  do {                                                             \
    auto velmo_value = (expr);                                     \
    if (!velmo_value) return std::unexpected(velmo_value.error()); \
    (target) = std::move(*velmo_value);                            \
  } while (false)

  if (init.base_url) {
    base = parse_url_parts(*init.base_url, std::nullopt);
    if (!base) {
      return pattern_fail(UrlPatternErrorKind::url,
                          "invalid base URL '" + message_excerpt(*init.base_url) + "'");
    }
    // Components are ordered from protocol to search, and one given by the input stops inheritance
    // of itself and of those after it. With only a pathname given, protocol, hostname and port
    // come from the base, while search and hash do not.
    const bool has_protocol = init.protocol.has_value();
    const bool has_host = has_protocol || init.hostname.has_value();
    const bool has_port = has_host || init.port.has_value();
    const bool has_path = has_port || init.pathname.has_value();
    const bool has_search = has_path || init.search.has_value();
    if (!has_protocol)
      VELMO_TRY_SET(result.protocol, process_protocol(base_value(base->protocol, type), type));
    // Credentials are inherited for urls alone, and not once the input names a protocol, hostname
    // or port; a pattern keeps the default instead.
    if (type != InitType::pattern && !has_protocol && !init.hostname && !init.port &&
        !init.username) {
      VELMO_TRY_SET(result.username,
                    process_plain(base_value(base->username, type), type, canonicalize_username));
    }
    // A username in the input also blocks the base's password, so a new username is not paired
    // with the old password.
    if (type != InitType::pattern && !has_protocol && !init.hostname && !init.port &&
        !init.username && !init.password) {
      VELMO_TRY_SET(result.password,
                    process_plain(base_value(base->password, type), type, canonicalize_password));
    }
    if (!has_host)
      VELMO_TRY_SET(result.hostname,
                    process_plain(base_value(base->hostname, type), type, canonicalize_hostname));
    if (!has_port) result.port = base_value(base->port, type);
    if (!has_path)
      VELMO_TRY_SET(result.pathname, process_pathname(base_value(base->pathname, type),
                                                      result.protocol.value_or(""), type));
    // The '?' is removed before escaping, since escaped text might no longer begin with it.
    if (!has_search)
      VELMO_TRY_SET(result.search, process_plain(base_value(strip_prefix(base->search, '?'), type),
                                                 type, canonicalize_search));
    if (!has_search && !init.hash)
      VELMO_TRY_SET(result.hash, process_plain(base_value(strip_prefix(base->hash, '#'), type),
                                               type, canonicalize_hash));
  }
  if (init.protocol) VELMO_TRY_SET(result.protocol, process_protocol(*init.protocol, type));
  if (init.username)
    VELMO_TRY_SET(result.username, process_plain(*init.username, type, canonicalize_username));
  if (init.password)
    VELMO_TRY_SET(result.password, process_plain(*init.password, type, canonicalize_password));
  if (init.hostname)
    VELMO_TRY_SET(result.hostname, process_plain(*init.hostname, type, canonicalize_hostname));
  if (init.port)
    VELMO_TRY_SET(result.port, process_port(*init.port, result.protocol.value_or(""), type));
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path replaces what follows the last slash of the base path: "c.html" against
    // "/a/b.html" keeps "/a/" and gives "/a/c.html". A base path without a slash leaves the input
    // unchanged.
    if (base && !base->opaque_path && !is_absolute_pathname(pathname, type)) {
      // Only the base's share is escaped; the input's own text must keep its pattern syntax.
      const std::string base_path = base_value(base->pathname, type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    VELMO_TRY_SET(result.pathname, process_pathname(pathname, result.protocol.value_or(""), type));
  }
  if (init.search) {
    VELMO_TRY_SET(result.search,
                  process_plain(strip_prefix(*init.search, '?'), type, canonicalize_search));
  }
  if (init.hash) {
    VELMO_TRY_SET(result.hash,
                  process_plain(strip_prefix(*init.hash, '#'), type, canonicalize_hash));
  }
#undef VELMO_TRY_SET
  return result;
}

}  // namespace velmo::url
