#include "velmo/url/parser.h"

#include <cstddef>
#include <string>

#include "velmo/url/encoding.h"

namespace velmo::url {
namespace {

using detail::is_ascii_alnum;
using detail::is_ascii_alpha;
using detail::is_ascii_digit;
using detail::to_lower;

constexpr int kEof = -1;

std::unexpected<UrlError> fail(std::string why) {
  return std::unexpected(UrlError{std::move(why)});
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool is_dot_2e(std::string_view s) {
  return s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e';
}

bool is_single_dot(std::string_view s) {
  return s == "." || is_dot_2e(s);
}

bool is_double_dot(std::string_view s) {
  switch (s.size()) {
    case 2: return s == "..";
    case 4:
      return (s[0] == '.' && is_dot_2e(s.substr(1))) || (is_dot_2e(s.substr(0, 3)) && s[3] == '.');
    case 6: return is_dot_2e(s.substr(0, 3)) && is_dot_2e(s.substr(3));
    default: return false;
  }
}

// The first segment of a list path stored as "/seg/seg...".
std::string_view first_segment(std::string_view path) {
  if (path.empty()) return {};
  const size_t end = path.find('/', 1);
  return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

// Drops leading and trailing C0 controls and spaces, and every tab and newline.
std::string_view preprocess(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
      input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20)
      input.remove_suffix(1);
  }
  bool clean = true;
  for (char c : input) clean = clean && c != '\t' && c != '\n' && c != '\r';
  if (clean) return input;
  storage.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') storage += c;
  return storage;
}

}  // namespace

std::expected<void, UrlError> Parser::run(std::string_view raw, const Url* base, Url& url,
                                          std::optional<ParserState> state_override) {
  std::string storage;
  const bool has_override = state_override.has_value();
  const std::string_view input = preprocess(raw, !has_override, storage);
  const auto n = static_cast<ptrdiff_t>(input.size());

  ParserState state = has_override ? *state_override : ParserState::scheme_start;
  std::string buffer;  // scheme and path segments, which get rewritten on the way
  // The authority, host and port buffers are always a contiguous stretch of the input.
  ptrdiff_t range_begin = 0, range_length = 0;
  auto range = [&] {
    return input.substr(static_cast<size_t>(range_begin), static_cast<size_t>(range_length));
  };
  auto extend_range = [&](ptrdiff_t p) {
    if (range_length == 0) range_begin = p;
    ++range_length;
  };
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;

  auto shorten_path = [&url] {
    std::string& path = url.path_;
    if (url.scheme_ == "file" && !path.empty() && path.find('/', 1) == std::string::npos &&
        is_normalized_windows_drive_letter(std::string_view(path).substr(1)))
      return;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash);
  };
  auto next_is = [&](ptrdiff_t p, char c) {
    return p + 1 < n && input[static_cast<size_t>(p + 1)] == c;
  };

  bool special = url.is_special();  // kept in step with every change of the scheme

  for (ptrdiff_t p = 0;; ++p) {
    const int c = p < n ? static_cast<unsigned char>(input[static_cast<size_t>(p)]) : kEof;

    switch (state) {
      case ParserState::scheme_start:
        if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
          buffer += to_lower(static_cast<char>(c));
          state = ParserState::scheme;
        } else if (!has_override) {
          state = ParserState::no_scheme;
          --p;
        } else {
          return fail("scheme must begin with an ASCII letter");
        }
        break;

      case ParserState::scheme:
        if (c != kEof &&
            (is_ascii_alnum(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
          ptrdiff_t q = p;
          for (; q < n; ++q) {
            const char d = input[static_cast<size_t>(q)];
            if (!is_ascii_alnum(d) && d != '+' && d != '-' && d != '.') break;
            buffer += to_lower(d);
          }
          p = q - 1;
        } else if (c == ':') {
          if (has_override) {
            if (url.is_special() != is_special_scheme(buffer)) return {};
            if ((url.has_credentials() || url.port_) && buffer == "file") return {};
            if (url.scheme_ == "file" && url.host_ && url.host_->kind == HostKind::empty) return {};
          }
          url.scheme_ = buffer;
          special = url.is_special();
          if (has_override) {
            if (url.port_ && url.port_ == default_port(url.scheme_)) url.port_.reset();
            return {};
          }
          buffer.clear();
          if (url.scheme_ == "file") {
            state = ParserState::file;
          } else if (special && base && base->scheme_ == url.scheme_) {
            state = ParserState::special_relative_or_authority;
          } else if (special) {
            state = ParserState::special_authority_slashes;
          } else if (next_is(p, '/')) {
            state = ParserState::path_or_authority;
            ++p;
          } else {
            url.path_.clear();
            url.opaque_path_ = true;
            state = ParserState::opaque_path;
          }
        } else if (!has_override) {
          buffer.clear();
          state = ParserState::no_scheme;
          p = -1;
        } else {
          return fail("invalid code point in scheme");
        }
        break;

      case ParserState::no_scheme:
        if (!base || (base->opaque_path_ && c != '#')) {
          return fail("relative URL without a base to resolve it against");
        } else if (base->opaque_path_ && c == '#') {
          url.scheme_ = base->scheme_;
          special = url.is_special();
          url.path_ = base->path_;
          url.opaque_path_ = true;
          url.query_ = base->query_;
          url.fragment_.emplace();
          state = ParserState::fragment;
        } else {
          state = base->scheme_ != "file" ? ParserState::relative : ParserState::file;
          --p;
        }
        break;

      case ParserState::special_relative_or_authority:
        if (c == '/' && next_is(p, '/')) {
          state = ParserState::special_authority_ignore_slashes;
          ++p;
        } else {
          state = ParserState::relative;
          --p;
        }
        break;

      case ParserState::path_or_authority:
        if (c == '/') {
          state = ParserState::authority;
        } else {
          state = ParserState::path;
          --p;
        }
        break;

      case ParserState::relative:
        url.scheme_ = base->scheme_;
        special = url.is_special();
        if (c == '/' || (special && c == '\\')) {
          state = ParserState::relative_slash;
        } else {
          url.username_ = base->username_;
          url.password_ = base->password_;
          url.host_ = base->host_;
          url.port_ = base->port_;
          url.path_ = base->path_;
          url.opaque_path_ = base->opaque_path_;
          url.query_ = base->query_;
          if (c == '?') {
            url.query_.emplace();
            state = ParserState::query;
          } else if (c == '#') {
            url.fragment_.emplace();
            state = ParserState::fragment;
          } else if (c != kEof) {
            url.query_.reset();
            shorten_path();
            state = ParserState::path;
            --p;
          }
        }
        break;

      case ParserState::relative_slash:
        if (special && (c == '/' || c == '\\')) {
          state = ParserState::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = ParserState::authority;
        } else {
          url.username_ = base->username_;
          url.password_ = base->password_;
          url.host_ = base->host_;
          url.port_ = base->port_;
          state = ParserState::path;
          --p;
        }
        break;

      case ParserState::special_authority_slashes:
        state = ParserState::special_authority_ignore_slashes;
        if (c == '/' && next_is(p, '/')) {
          ++p;
        } else {
          --p;
        }
        break;

      case ParserState::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = ParserState::authority;
          --p;
        }
        break;

      case ParserState::authority:
        if (c == '@') {
          std::string& first = password_token_seen ? url.password_ : url.username_;
          if (at_sign_seen) first += "%40";
          at_sign_seen = true;
          std::string_view userinfo = range();
          if (!password_token_seen) {
            const size_t colon = userinfo.find(':');
            detail::append_percent_encoded(url.username_, userinfo.substr(0, colon),
                                           PercentEncodeSet::userinfo);
            if (colon == std::string_view::npos) {
              userinfo = {};
            } else {
              password_token_seen = true;
              userinfo.remove_prefix(colon + 1);
            }
          }
          detail::append_percent_encoded(url.password_, userinfo, PercentEncodeSet::userinfo);
          range_length = 0;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && range_length == 0) return fail("credentials without a host");
          p -= range_length + 1;
          range_length = 0;
          state = ParserState::host;
        } else {
          ptrdiff_t q = p + 1;
          while (q < n) {
            const char d = input[static_cast<size_t>(q)];
            if (d == '@' || d == '/' || d == '?' || d == '#' || (special && d == '\\')) break;
            ++q;
          }
          if (range_length == 0) range_begin = p;
          range_length += q - p;
          p = q - 1;
        }
        break;

      case ParserState::host:
      case ParserState::hostname:
        if (has_override && url.scheme_ == "file") {
          --p;
          state = ParserState::file_host;
        } else if (c == ':' && !inside_brackets) {
          if (range_length == 0) return fail("missing host");
          if (has_override && *state_override == ParserState::hostname)
            return fail("a hostname takes no port");
          auto host = parse_host(range(), !special);
          if (!host) return std::unexpected(host.error());
          url.host_ = std::move(*host);
          range_length = 0;
          state = ParserState::port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --p;
          if (special && range_length == 0) return fail("missing host");
          if (has_override && range_length == 0 && (url.has_credentials() || url.port_))
            return fail("a URL with credentials or a port needs a host");
          auto host = parse_host(range(), !special);
          if (!host) return std::unexpected(host.error());
          url.host_ = std::move(*host);
          range_length = 0;
          state = ParserState::path_start;
          if (has_override) return {};
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          ptrdiff_t q = p + 1;
          while (q < n) {
            const char d = input[static_cast<size_t>(q)];
            if (d == ':' || d == '[' || d == ']' || d == '/' || d == '?' || d == '#' ||
                (special && d == '\\'))
              break;
            ++q;
          }
          if (range_length == 0) range_begin = p;
          range_length += q - p;
          p = q - 1;
        }
        break;

      case ParserState::port:
        if (c != kEof && is_ascii_digit(static_cast<char>(c))) {
          extend_range(p);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\') ||
                   has_override) {
          if (range_length != 0) {
            uint32_t value = 0;
            for (char d : range()) {
              value = value * 10 + static_cast<uint32_t>(d - '0');
              if (value > 65535) return fail("port out of range");
            }
            const auto port = static_cast<uint16_t>(value);
            if (port == default_port(url.scheme_)) {
              url.port_.reset();
            } else {
              url.port_ = port;
            }
            range_length = 0;
            if (has_override) return {};
          }
          if (has_override) return fail("invalid port");
          state = ParserState::path_start;
          --p;
        } else {
          return fail("invalid code point in port");
        }
        break;

      case ParserState::file:
        url.scheme_ = "file";
        special = true;
        url.host_ = Host{HostKind::empty, {}};
        if (c == '/' || c == '\\') {
          state = ParserState::file_slash;
        } else if (base && base->scheme_ == "file") {
          url.host_ = base->host_;
          url.path_ = base->path_;
          url.opaque_path_ = false;
          url.query_ = base->query_;
          if (c == '?') {
            url.query_.emplace();
            state = ParserState::query;
          } else if (c == '#') {
            url.fragment_.emplace();
            state = ParserState::fragment;
          } else if (c != kEof) {
            url.query_.reset();
            if (!starts_with_windows_drive_letter(input.substr(static_cast<size_t>(p)))) {
              shorten_path();
            } else {
              url.path_.clear();
            }
            state = ParserState::path;
            --p;
          }
        } else {
          state = ParserState::path;
          --p;
        }
        break;

      case ParserState::file_slash:
        if (c == '/' || c == '\\') {
          state = ParserState::file_host;
        } else {
          if (base && base->scheme_ == "file") {
            url.host_ = base->host_;
            const std::string_view base_first = first_segment(base->path_);
            if (!starts_with_windows_drive_letter(input.substr(static_cast<size_t>(p))) &&
                is_normalized_windows_drive_letter(base_first)) {
              url.path_ += '/';
              url.path_ += base_first;
            }
          }
          state = ParserState::path;
          --p;
        }
        break;

      case ParserState::file_host:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (!has_override && is_windows_drive_letter(range())) {
            buffer.assign(range());
            range_length = 0;
            state = ParserState::path;
          } else if (range_length == 0) {
            url.host_ = Host{HostKind::empty, {}};
            if (has_override) return {};
            state = ParserState::path_start;
          } else {
            auto host = parse_host(range(), !special);
            if (!host) return std::unexpected(host.error());
            if (host->kind == HostKind::domain && host->serialized == "localhost") {
              host->kind = HostKind::empty;
              host->serialized.clear();
            }
            url.host_ = std::move(*host);
            if (has_override) return {};
            range_length = 0;
            state = ParserState::path_start;
          }
        } else {
          extend_range(p);
        }
        break;

      case ParserState::path_start:
        if (special) {
          state = ParserState::path;
          if (c != '/' && c != '\\') --p;
        } else if (!has_override && c == '?') {
          url.query_.emplace();
          state = ParserState::query;
        } else if (!has_override && c == '#') {
          url.fragment_.emplace();
          state = ParserState::fragment;
        } else if (c != kEof) {
          state = ParserState::path;
          if (c != '/') --p;
        } else if (has_override && !url.host_) {
          url.path_ += '/';
        }
        break;

      case ParserState::path: {
        const bool slash = c == '/' || (special && c == '\\');
        if (c == kEof || slash || (!has_override && (c == '?' || c == '#'))) {
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) url.path_ += '/';
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path_ += '/';
          } else {
            if (url.path_.empty() && url.scheme_ == "file" && is_windows_drive_letter(buffer))
              buffer[1] = ':';
            url.path_ += '/';
            url.path_ += buffer;
          }
          buffer.clear();
          if (c == '?') {
            url.query_.emplace();
            state = ParserState::query;
          } else if (c == '#') {
            url.fragment_.emplace();
            state = ParserState::fragment;
          }
        } else {
          ptrdiff_t q = p + 1;
          while (q < n) {
            const char d = input[static_cast<size_t>(q)];
            if (d == '/' || (special && d == '\\') || (!has_override && (d == '?' || d == '#')))
              break;
            ++q;
          }
          detail::append_percent_encoded(
              buffer, input.substr(static_cast<size_t>(p), static_cast<size_t>(q - p)),
              PercentEncodeSet::path);
          p = q - 1;
        }
        break;
      }

      case ParserState::opaque_path:
        if (c == '?') {
          url.query_.emplace();
          state = ParserState::query;
        } else if (c == '#') {
          url.fragment_.emplace();
          state = ParserState::fragment;
        } else if (c == ' ') {
          // A space right before the query or fragment would be lost on a round trip.
          if (next_is(p, '?') || next_is(p, '#')) {
            url.path_ += "%20";
          } else {
            url.path_ += ' ';
          }
        } else if (c != kEof) {
          ptrdiff_t q = p + 1;
          while (q < n) {
            const char d = input[static_cast<size_t>(q)];
            if (d == '?' || d == '#' || d == ' ') break;
            ++q;
          }
          detail::append_percent_encoded(
              url.path_, input.substr(static_cast<size_t>(p), static_cast<size_t>(q - p)),
              PercentEncodeSet::c0_control);
          p = q - 1;
        }
        break;

      case ParserState::query:
        if (!url.query_) url.query_.emplace();
        if (!has_override && c == '#') {
          url.fragment_.emplace();
          state = ParserState::fragment;
        } else if (c != kEof) {
          ptrdiff_t q = p + 1;
          while (q < n && (has_override || input[static_cast<size_t>(q)] != '#')) ++q;
          detail::append_percent_encoded(
              *url.query_, input.substr(static_cast<size_t>(p), static_cast<size_t>(q - p)),
              special ? PercentEncodeSet::special_query : PercentEncodeSet::query);
          p = q - 1;
        }
        break;

      case ParserState::fragment:
        if (!url.fragment_) url.fragment_.emplace();
        if (c != kEof) {
          detail::append_percent_encoded(*url.fragment_, input.substr(static_cast<size_t>(p)),
                                         PercentEncodeSet::fragment);
          p = n - 1;
        }
        break;
    }
    if (p >= n) break;
  }
  return {};
}

}  // namespace velmo::url
