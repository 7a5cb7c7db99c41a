#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::url {

class Url;

// An address split the way patterns see it: the eight components as the URL standard
// serialises them, without their separators.
struct UrlParts {
  std::string protocol;
  std::string username;
  std::string password;
  std::string hostname;
  std::string port;
  std::string pathname;
  std::string search;
  std::string hash;
  bool opaque_path = false;
};

// Nullopt when the URL parser refuses the input (or the base).
std::optional<UrlParts> parse_url_parts(std::string_view input,
                                        std::optional<std::string_view> base);
UrlParts url_parts(const Url& url);

bool is_special_scheme_name(std::string_view scheme) noexcept;

}  // namespace velmo::url
