#pragma once

// The user's folders as this system places them. Each system's rules live in its own folder
// (linux/: the XDG base directories and user-dirs.dirs).

#include <filesystem>
#include <optional>

namespace velmo::platform {

// An absent folder could not be determined.
struct SystemFolders {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> config;      // the user's configuration
  std::optional<std::filesystem::path> data;        // the user's data
  std::optional<std::filesystem::path> local_data;  // the user's data that stays on this machine
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> font;
  std::optional<std::filesystem::path> runtime;
  std::filesystem::path temp;
  // The user's own folders by kind.
  std::optional<std::filesystem::path> audio;
  std::optional<std::filesystem::path> desktop;
  std::optional<std::filesystem::path> document;
  std::optional<std::filesystem::path> download;
  std::optional<std::filesystem::path> picture;
  std::optional<std::filesystem::path> publics;
  std::optional<std::filesystem::path> template_files;
  std::optional<std::filesystem::path> video;
};

// From this process's environment, read when asked.
SystemFolders system_folders();

}  // namespace velmo::platform
