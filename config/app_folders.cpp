#include "config/app_folders.h"

namespace orvanel::config {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> joined(const std::optional<fs::path>& base, const fs::path& tail) {
  if (!base) return std::nullopt;
  return *base / tail;
}

}  // namespace

velmo::AppFolders app_folders(std::string_view identifier,
                              const std::optional<DirectoryOverrides>& overrides,
                              const velmo::platform::SystemFolders& system) {
  const fs::path id{std::string(identifier)};
  velmo::AppFolders folders;
  folders.config = joined(system.config, id);
  folders.data = joined(system.data, id);
  folders.local_data = joined(system.local_data, id);
  folders.cache = joined(system.cache, id);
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
