#include "velmo/url/url.h"

#include "velmo/url/parser.h"

namespace velmo::url {

std::expected<Url, UrlError> Url::parse(std::string_view input, const Url* base) {
  std::expected<Url, UrlError> url;  // filled in place, so the record is never moved
  auto parsed = Parser::run(input, base, *url, std::nullopt);
  if (!parsed) url = std::unexpected(std::move(parsed.error()));
  return url;
}

std::expected<void, UrlError> Url::parse_with_override(std::string_view input,
                                                       ParserState state_override) {
  // These states copy from the base URL, which an override never has.
  if (state_override == ParserState::relative || state_override == ParserState::relative_slash ||
      state_override == ParserState::special_relative_or_authority)
    return std::unexpected(UrlError{"this parser state needs a base URL"});
  return Parser::run(input, nullptr, *this, state_override);
}

bool Url::is_special() const {
  return is_special_scheme(scheme_);
}

bool Url::cannot_have_username_password_port() const {
  return !host_ || host_->kind == HostKind::empty || scheme_ == "file";
}

std::vector<std::string_view> Url::path_segments() const {
  std::vector<std::string_view> segments;
  const std::string_view path = path_;
  if (opaque_path_) {
    segments.push_back(path);
    return segments;
  }
  size_t start = 0;
  while (start < path.size()) {
    const size_t end = path.find('/', start + 1);
    segments.push_back(path.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
    start = end == std::string_view::npos ? path.size() : end;
  }
  return segments;
}

}  // namespace velmo::url
