#pragma once

#include "velmo/url/pattern/pattern_error.h"
#include "velmo/url/pattern/url_pattern_init.h"

namespace velmo::url {

// "pattern" keeps component texts as written (they are patterns); "url" canonicalises them
// as address parts.
enum class InitType { pattern, url };

// Fills in components from the base URL and canonicalises them for `type`. `defaults` gives
// the starting values (absent for patterns, empty texts for inputs).
PatternResult<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                           const UrlPatternInit& defaults = {});

}  // namespace velmo::url
