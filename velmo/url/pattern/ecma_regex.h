#pragma once

#include <string>
#include <string_view>

#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

struct TranslatedRegexp {
  std::string text;        // engine syntax, matching as the input does in ECMAScript
  int capture_groups = 0;  // capturing groups inside the input
};

// Checks an ECMAScript regular expression of the "v" flag's grammar and rewrites it for the
// engine. Rejects what ECMAScript rejects (and the engine's own extensions, which ECMAScript
// lacks), so a pattern means the same here as in a browser.
PatternResult<TranslatedRegexp> translate_ecma_regexp(std::string_view source);

}  // namespace velmo::url
