#pragma once

// The basic URL parser; a friend of Url so that it fills the record in place.

#include <expected>
#include <optional>
#include <string_view>

#include "velmo/url/url.h"

namespace velmo::url {

class Parser {
 public:
  static std::expected<void, UrlError> run(std::string_view input, const Url* base, Url& url,
                                           std::optional<ParserState> state_override);
};

}  // namespace velmo::url
