#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "config/directory_overrides.h"

namespace orvanel::config {

// The user's base folders, as the environment gives them.
struct UserBaseFolders {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> config_home;  // XDG_CONFIG_HOME
  std::optional<std::filesystem::path> data_home;    // XDG_DATA_HOME
  std::optional<std::filesystem::path> cache_home;   // XDG_CACHE_HOME
};

// An absent folder could not be determined.
struct AppFolders {
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> log;
};

// Reads HOME and the three XDG variables; the only place that looks at the environment.
UserBaseFolders user_base_folders_from_environment();

// The application's folders for `identifier`. Relative XDG values are ignored, as the XDG base
// directory rules require, and the default under the home folder is used instead.
AppFolders app_folders(std::string_view identifier,
                       const std::optional<DirectoryOverrides>& overrides,
                       const UserBaseFolders& base);

}  // namespace orvanel::config
