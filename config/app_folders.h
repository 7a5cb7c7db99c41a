#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "config/directory_overrides.h"
#include "velmo/core/app_folders.h"

namespace orvanel::config {

// The user's base folders, as the environment gives them.
struct UserBaseFolders {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> config_home;  // XDG_CONFIG_HOME
  std::optional<std::filesystem::path> data_home;    // XDG_DATA_HOME
  std::optional<std::filesystem::path> cache_home;   // XDG_CACHE_HOME
};

// Reads HOME and the three XDG variables; the only place that looks at the environment.
UserBaseFolders user_base_folders_from_environment();

// The application's folders for `identifier`. Relative XDG values are ignored, as the XDG base
// directory rules require, and the default under the home folder is used instead.
velmo::AppFolders app_folders(std::string_view identifier,
                              const std::optional<DirectoryOverrides>& overrides,
                              const UserBaseFolders& base);

}  // namespace orvanel::config
