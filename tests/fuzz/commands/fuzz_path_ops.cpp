// Page-supplied paths through every path operation, with the properties that must hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "velmo/platform/linux/xdg_folders.h"
#include "velmo/platform/path_rules.h"

using namespace velmo::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      parts.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }

  for (const auto& part : parts) {
    const std::string normal = normalize_path(part);
    if (normal.empty() || normalize_path(normal) != normal) __builtin_trap();
    if (path_is_absolute(part) != path_is_absolute(normal)) __builtin_trap();
    (void)path_dirname(part);
    (void)path_extname(part);
    (void)path_basename(part, parts.front());
  }
  const std::string joined = join_paths(parts);
  if (normalize_path(joined) != joined) __builtin_trap();
  const std::string resolved = resolve_paths(parts, "/cwd");
  if (!path_is_absolute(resolved) || normalize_path(resolved) != resolved) __builtin_trap();
  (void)xdg::parse_user_dirs(input, std::filesystem::path("/home/u"));
  return 0;
}
