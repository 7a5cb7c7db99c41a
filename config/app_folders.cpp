#include "config/app_folders.h"

#include <cstdlib>

namespace orvanel::config {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

// An absolute XDG value, else home/fallback, else nothing.
std::optional<fs::path> base_folder(const std::optional<fs::path>& xdg,
                                    const std::optional<fs::path>& home, const char* fallback) {
  if (xdg && xdg->is_absolute()) return *xdg;
  if (home && !home->empty()) return *home / fallback;
  return std::nullopt;
}

std::optional<fs::path> joined(const std::optional<fs::path>& base, const fs::path& tail) {
  if (!base) return std::nullopt;
  return *base / tail;
}

}  // namespace

UserBaseFolders user_base_folders_from_environment() {
  return UserBaseFolders{environment_path("HOME"), environment_path("XDG_CONFIG_HOME"),
                         environment_path("XDG_DATA_HOME"), environment_path("XDG_CACHE_HOME")};
}

velmo::AppFolders app_folders(std::string_view identifier,
                              const std::optional<DirectoryOverrides>& overrides,
                              const UserBaseFolders& base) {
  const fs::path id{std::string(identifier)};
  velmo::AppFolders folders;
  folders.config = joined(base_folder(base.config_home, base.home, ".config"), id);
  folders.data = joined(base_folder(base.data_home, base.home, ".local/share"), id);
  folders.local_data = folders.data;
  folders.cache = joined(base_folder(base.cache_home, base.home, ".cache"), id);
  folders.log = joined(folders.local_data, "logs");
  if (!overrides) return folders;

  if (const auto* root = std::get_if<DirectoryRoot>(&*overrides)) {
    return velmo::AppFolders{root->root, root->root, root->root, root->root / "caches",
                             root->root / "logs"};
  }
  const auto& given = std::get<DirectoryFolders>(*overrides);
  if (given.config) folders.config = given.config;
  if (given.data) folders.data = given.data;
  if (given.local_data) folders.local_data = given.local_data;
  if (given.cache) folders.cache = given.cache;
  if (given.log) folders.log = given.log;
  return folders;
}

}  // namespace orvanel::config
