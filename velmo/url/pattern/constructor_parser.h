#pragma once

#include <string_view>

#include "velmo/url/pattern/pattern_error.h"
#include "velmo/url/pattern/url_pattern_init.h"

namespace velmo::url {

// Splits a constructor string such as "https://*.example.com/:id" into component texts. The
// lenient tokenizer never fails; compiling the protocol to tell special schemes can.
PatternResult<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace velmo::url
