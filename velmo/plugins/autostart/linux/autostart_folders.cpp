#include "velmo/plugins/autostart/linux/autostart_folders.h"

#include <cstdlib>
#include <string_view>

#include "velmo/platform/system_folders.h"

namespace velmo::plugins::autostart::xdg {
namespace {

std::optional<std::filesystem::path> absolute(std::string_view value) {
  if (value.empty() || value.front() != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

AutostartFolders autostart_folders_from_environment() {
  AutostartFolders folders;
  std::optional<std::filesystem::path> config_dir;
  std::string_view dirs = environment("XDG_CONFIG_DIRS");
  while (!config_dir && !dirs.empty()) {
    const auto colon = dirs.find(':');
    config_dir = absolute(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  folders.machine = config_dir.value_or("/etc/xdg") / "autostart";

  if (auto config = platform::system_folders().config) folders.user = *config / "autostart";
  return folders;
}

}  // namespace velmo::plugins::autostart::xdg
