#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velmo/url/pattern/part.h"
#include "velmo/url/pattern/pattern_error.h"

namespace velmo::url {

inline constexpr std::string_view kFullWildcardRegexp = ".*";

std::string escape_regexp_string(std::string_view text);
std::string escape_pattern_string(std::string_view text);
std::string segment_wildcard_regexp(const PartOptions& options);

// The component's pattern string, rebuilt from its parts in normal form.
std::string generate_pattern_string(const std::vector<Part>& parts, const PartOptions& options);

struct GeneratedRegex {
  std::string text;                // the ECMAScript expression, as the standard writes it
  std::string engine_text;         // the same expression in the engine's syntax
  std::vector<std::string> names;  // group names, in part order
  std::vector<int> group_numbers;  // engine capture group of each name
  // ECMAScript refuses an empty pass of "(...)?", leaving the group undefined; the engine
  // keeps the empty capture. Marks the groups where an empty capture means undefined.
  std::vector<bool> empty_is_unset;
};

// Fails with a regex error when a custom regexp is not a valid ECMAScript expression.
PatternResult<GeneratedRegex> generate_regular_expression(const std::vector<Part>& parts,
                                                          const PartOptions& options);

}  // namespace velmo::url
