// Input: a pattern, optionally followed by a NUL byte and a label to match against it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velmo/url/glob/glob_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);

  const auto pattern = velmo::url::GlobPattern::parse(text);
  if (!pattern) {
    // A position past the text would point callers at nothing.
    if (pattern.error().position > text.size() || pattern.error().message.empty()) std::abort();
    return 0;
  }
  if (pattern->source() != text) std::abort();
  // The source always matches itself when it holds no special characters.
  if (text.find_first_of("?*[") == std::string_view::npos && !pattern->matches(text)) std::abort();

  static constexpr std::string_view labels[] = {
      "", "main", "Main", "a/b\\c", "**", "[]!-", "\xc3\xa9t\xc3\xa9", "\xff"};
  for (const std::string_view label : labels) (void)pattern->matches(label);
  if (nul != std::string_view::npos) (void)pattern->matches(input.substr(nul + 1));
  return 0;
}
