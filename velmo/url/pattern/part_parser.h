#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/url/pattern/part.h"
#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

// Canonicalises the fixed text of one component (prefixes and suffixes included).
using EncodingCallback = std::function<PatternResult<std::string>(std::string_view)>;

// Parses one component's pattern string into its parts; the input must be valid UTF-8.
PatternResult<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                      const PartOptions& options,
                                                      const EncodingCallback& encode);

}  // namespace velmo::url
