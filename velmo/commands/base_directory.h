#pragma once

// The folders a page may ask for by number, on the XDG layout.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "velmo/core/app_folders.h"

namespace velmo::commands {

// Numbered as the page's BaseDirectory enumeration.
enum class BaseDirectory : std::int64_t {
  audio = 1,
  cache,
  config,
  data,
  local_data,
  document,
  download,
  picture,
  publics,
  video,
  resource,
  temp,
  app_config,
  app_data,
  app_local_data,
  app_cache,
  app_log,
  desktop,
  executable,
  font,
  home,
  runtime,
  template_files,
};

// What the environment says; an absent folder could not be determined.
struct SystemFolders {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> config_home;
  std::optional<std::filesystem::path> data_home;
  std::optional<std::filesystem::path> cache_home;
  std::optional<std::filesystem::path> runtime_dir;  // XDG_RUNTIME_DIR
  std::filesystem::path temp_dir = "/tmp";
  std::optional<std::filesystem::path> executable_dir;
  // From user-dirs.dirs, keyed by the XDG name without "XDG_" and "_DIR" ("MUSIC", "DESKTOP").
  std::map<std::string, std::filesystem::path> user_dirs;
  AppFolders app;
};

// Reads HOME, the XDG variables, TMPDIR and $XDG_CONFIG_HOME/user-dirs.dirs.
// `app` are the application's own folders, formed where the configuration is known.
SystemFolders system_folders_from_environment(AppFolders app,
                                              std::optional<std::filesystem::path> executable);

// The entries of a user-dirs.dirs file, with "$HOME" expanded.
std::map<std::string, std::filesystem::path> parse_user_dirs(
    std::string_view text, const std::optional<std::filesystem::path>& home);

// "unknown path" for a folder that cannot be determined; `which` is a valid number.
std::expected<std::filesystem::path, std::string> base_directory(BaseDirectory which,
                                                                 const SystemFolders& folders);

}  // namespace velmo::commands
