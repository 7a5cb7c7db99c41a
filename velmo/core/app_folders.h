#pragma once

#include <filesystem>
#include <optional>

namespace velmo {

// The application's own folders, as the application places them; an absent one could not be
// determined.
struct AppFolders {
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> log;
};

}  // namespace velmo
