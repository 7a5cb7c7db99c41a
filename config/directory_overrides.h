#pragma once

#include <filesystem>
#include <optional>
#include <variant>

namespace orvanel::config {

// Configuration, data and local data are the root itself; cache is root/"caches", log root/"logs".
struct DirectoryRoot {
  std::filesystem::path root;
};

// One folder each; an absent one keeps its default.
struct DirectoryFolders {
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> log;
};

using DirectoryOverrides = std::variant<DirectoryRoot, DirectoryFolders>;

}  // namespace orvanel::config
