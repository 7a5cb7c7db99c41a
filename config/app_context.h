#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "config/access_authority.h"
#include "config/app_config.h"
#include "config/asset_set.h"
#include "config/icon_image.h"
#include "config/package_info.h"
#include "config/page_scripts.h"

namespace orvanel::config {

// Everything the shell framework is started with. Built once, then moved, never copied.
struct AppContext {
  AppConfig config;
  AssetSet assets;
  std::optional<IconImage> default_window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::optional<IconImage> tray_icon;
  PackageInfo package_info;
  AccessAuthority access_authority;
  std::optional<PageScripts> page_scripts;
};

}  // namespace orvanel::config
