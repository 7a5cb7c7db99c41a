#pragma once

#include <filesystem>
#include <unordered_map>

namespace orvanel::config {

struct PathHash {
  std::size_t operator()(const std::filesystem::path& path) const noexcept {
    return std::filesystem::hash_value(path);
  }
};

// A project file -> its place inside the package.
using PathMap = std::unordered_map<std::filesystem::path, std::filesystem::path, PathHash>;

}  // namespace orvanel::config
