#pragma once

// The folders a page may ask for by number.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "velmo/core/app_folders.h"
#include "velmo/platform/system_folders.h"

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

// What the page's folder queries answer from.
struct FolderFacts {
  platform::SystemFolders system;
  AppFolders app;
  std::optional<std::filesystem::path> executable_dir;
};

// The system's folders as they are now, the application's as given, and the folder that holds
// `executable`.
FolderFacts folder_facts(AppFolders app, std::optional<std::filesystem::path> executable);

// "unknown path" for a folder that cannot be determined; `which` is a valid number.
std::expected<std::filesystem::path, std::string> base_directory(BaseDirectory which,
                                                                 const FolderFacts& folders);

}  // namespace velmo::commands
