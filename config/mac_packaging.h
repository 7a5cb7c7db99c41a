#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/path_map.h"

namespace orvanel::config {

struct PixelPoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The window of the macOS disk image.
struct DiskImageLayout {
  std::optional<std::filesystem::path> background_image;
  std::optional<PixelPoint> window_position;
  PixelSize window_size{660, 400};
  PixelPoint app_icon_position{180, 170};
  PixelPoint applications_link_position{480, 170};
};

struct MacPackaging {
  std::optional<std::vector<std::string>> frameworks;
  PathMap extra_files;
  std::optional<std::string> build_version;
  std::optional<std::string> app_bundle_name;
  std::optional<std::string> minimum_macos_version = "10.13";
  std::optional<std::string> exception_domain;
  std::optional<std::string> signing_identity;
  bool hardened_runtime = true;
  std::optional<std::string> notarization_provider;
  std::optional<std::string> entitlements_file;
  std::optional<std::filesystem::path> info_plist_file;
  DiskImageLayout disk_image;
};

}  // namespace orvanel::config
