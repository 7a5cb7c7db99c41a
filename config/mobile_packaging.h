#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::config {

struct IosPackaging {
  std::optional<std::filesystem::path> project_template;
  std::optional<std::vector<std::string>> frameworks;
  std::optional<std::string> development_team;
  std::optional<std::string> build_version;
  std::string minimum_ios_version = "15.0";
  std::optional<std::filesystem::path> info_plist_file;
};

struct AndroidPackaging {
  std::uint32_t minimum_sdk_version = 24;
  std::optional<std::uint32_t> version_code;
  bool auto_increment_version_code = false;
};

}  // namespace orvanel::config
