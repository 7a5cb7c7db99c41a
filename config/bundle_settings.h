#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/linux_packaging.h"
#include "config/mac_packaging.h"
#include "config/mobile_packaging.h"
#include "config/windows_packaging.h"

namespace orvanel::config {

enum class PackageFormat { deb, rpm, appimage, msi, nsis, app, dmg };
struct AllFormats {};
using PackageFormats = std::variant<AllFormats, std::vector<PackageFormat>>;

// A list of files, or source -> target inside the package.
using ExtraResources = std::variant<std::vector<std::string>, std::map<std::string, std::string>>;

struct FileAssociation {
  std::vector<std::string> extensions;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
};

// Packaging settings. At run time only `publisher`, `copyright_notice` (the default menu's About
// entry) and `windows.runtime_install` (once, while the application is built) are read.
struct BundleSettings {
  bool enabled = true;
  PackageFormats formats = AllFormats{};
  bool updater_artifacts = false;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::vector<std::string> icon_files;
  std::optional<ExtraResources> extra_resources;
  std::optional<std::string> copyright_notice;
  std::optional<std::string> license_name;
  std::optional<std::filesystem::path> license_file;
  std::optional<std::string> category;
  std::optional<std::vector<FileAssociation>> file_types;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  bool local_tools = false;
  std::optional<std::vector<std::string>> extra_executables;
  WindowsPackaging windows;
  LinuxPackaging linux;
  MacPackaging macos;
  IosPackaging ios;
  AndroidPackaging android;
};

// This program's packaging settings.
BundleSettings program_bundle_settings();

}  // namespace orvanel::config
