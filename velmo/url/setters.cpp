#include "velmo/url/parser.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace {

// Trailing spaces of an opaque path are only kept while a query or fragment follows them.
void strip_trailing_spaces_from_opaque_path(std::string& path, bool opaque, bool has_more) {
  if (!opaque || has_more) return;
  while (!path.empty() && path.back() == ' ') path.pop_back();
}

}  // namespace

std::expected<void, UrlError> Url::set_href(std::string_view value) {
  auto parsed = Url::parse(value);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  *this = std::move(*parsed);
  return {};
}

void Url::set_protocol(std::string_view value) {
  std::string input(value);
  input += ':';
  (void)Parser::run(input, nullptr, *this, ParserState::scheme_start);
}

void Url::set_username(std::string_view value) {
  if (cannot_have_username_password_port()) return;
  username_ = percent_encode(value, PercentEncodeSet::userinfo);
}

void Url::set_password(std::string_view value) {
  if (cannot_have_username_password_port()) return;
  password_ = percent_encode(value, PercentEncodeSet::userinfo);
}

void Url::set_host(std::string_view value) {
  if (opaque_path_) return;
  (void)Parser::run(value, nullptr, *this, ParserState::host);
}

void Url::set_hostname(std::string_view value) {
  if (opaque_path_) return;
  (void)Parser::run(value, nullptr, *this, ParserState::hostname);
}

void Url::set_port(std::string_view value) {
  if (cannot_have_username_password_port()) return;
  if (value.empty()) {
    port_.reset();
    return;
  }
  (void)Parser::run(value, nullptr, *this, ParserState::port);
}

void Url::set_pathname(std::string_view value) {
  if (opaque_path_) return;
  path_.clear();
  (void)Parser::run(value, nullptr, *this, ParserState::path_start);
}

void Url::set_search(std::string_view value) {
  if (value.empty()) {
    query_.reset();
    strip_trailing_spaces_from_opaque_path(path_, opaque_path_, fragment_.has_value());
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  query_.emplace();
  (void)Parser::run(value, nullptr, *this, ParserState::query);
}

void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    fragment_.reset();
    strip_trailing_spaces_from_opaque_path(path_, opaque_path_, query_.has_value());
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  fragment_.emplace();
  (void)Parser::run(value, nullptr, *this, ParserState::fragment);
}

}  // namespace velmo::url
