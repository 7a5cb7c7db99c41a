#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/path_map.h"

namespace orvanel::config {

struct AppImagePackaging {
  bool media_framework = false;
  PathMap extra_files;
};

struct DebianPackaging {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> replaces;
  PathMap extra_files;
  std::optional<std::string> section;
  std::optional<std::string> priority;
  std::optional<std::filesystem::path> changelog_file;
  std::optional<std::filesystem::path> desktop_template;
  std::optional<std::filesystem::path> preinst_script;
  std::optional<std::filesystem::path> postinst_script;
  std::optional<std::filesystem::path> prerm_script;
  std::optional<std::filesystem::path> postrm_script;
};

// Never filled in this program.
struct RpmCompression {};

struct RpmPackaging {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> obsoletes;
  std::string release = "1";
  std::uint32_t epoch = 0;
  PathMap extra_files;
  std::optional<std::filesystem::path> desktop_template;
  std::optional<std::filesystem::path> pre_install_script;
  std::optional<std::filesystem::path> post_install_script;
  std::optional<std::filesystem::path> pre_uninstall_script;
  std::optional<std::filesystem::path> post_uninstall_script;
  std::optional<RpmCompression> compression;
};

struct LinuxPackaging {
  AppImagePackaging appimage;
  DebianPackaging debian;
  RpmPackaging rpm;
};

}  // namespace orvanel::config
