#pragma once

// URL records, parsing and serialisation after the WHATWG URL Standard.
// All texts are UTF-8. Invalid UTF-8 in input is read as U+FFFD, the way an encoder would.
// Thread rule: a Url is a plain value; distinct objects may be used from any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::url {

// Why parsing failed: the validation error that made the parser return failure.
struct UrlError {
  std::string message;
};

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

// A parsed host. `serialized` is the host serialiser's output (IPv6 in brackets).
struct Host {
  HostKind kind = HostKind::empty;
  std::string serialized;

  bool operator==(const Host&) const = default;
};

// States of the basic URL parser, usable as a state override.
enum class ParserState {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  hostname,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

enum class PercentEncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

class Url {
 public:
  Url() = default;

  // The API URL parser: parses `input` against `base` (absolute when null).
  static std::expected<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

  // The basic URL parser run on this record with `state_override`. Returns failure exactly where
  // the parser returns failure; where it returns early without failure the record is left as the
  // parser leaves it (possibly unchanged). The states that copy from a base URL (relative,
  // relative_slash, special_relative_or_authority) fail, since there is none.
  std::expected<void, UrlError> parse_with_override(std::string_view input,
                                                    ParserState state_override);

  // Getters of the URL API.
  std::string href() const;
  std::string origin() const;  // "null" for opaque origins
  std::string protocol() const;
  std::string username() const { return username_; }
  std::string password() const { return password_; }
  std::string host() const;
  std::string hostname() const;
  std::string port() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;

  // Setters of the URL API; all but set_href ignore input the standard ignores.
  std::expected<void, UrlError> set_href(std::string_view value);
  void set_protocol(std::string_view value);
  void set_username(std::string_view value);
  void set_password(std::string_view value);
  void set_host(std::string_view value);
  void set_hostname(std::string_view value);
  void set_port(std::string_view value);
  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);

  // The record itself.
  const std::string& scheme() const { return scheme_; }
  const std::string& raw_username() const { return username_; }
  const std::string& raw_password() const { return password_; }
  const std::optional<Host>& host_record() const { return host_; }
  std::optional<uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  // The path segments; for an opaque path, one element holding the whole path.
  std::vector<std::string_view> path_segments() const;
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool is_special() const;
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }
  bool cannot_have_username_password_port() const;

  // The URL serialiser, optionally leaving out the fragment.
  std::string serialize(bool exclude_fragment = false) const;

  bool operator==(const Url& other) const = default;

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<uint16_t> port_;
  // A list path is stored serialised: each segment preceded by "/". An opaque path is stored as is.
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

bool is_special_scheme(std::string_view scheme);
std::optional<uint16_t> default_port(std::string_view scheme);

// Percent-encodes every byte of `input` in `set`; input is taken as UTF-8 (invalid bytes become
// the encoding of U+FFFD).
std::string percent_encode(std::string_view input, PercentEncodeSet set);
std::string percent_decode(std::string_view input);

// The host parser. `is_opaque` selects the opaque-host parser for non-special URLs.
std::expected<Host, UrlError> parse_host(std::string_view input, bool is_opaque);

}  // namespace velmo::url
