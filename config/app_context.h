#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "config/app_config.h"
#include "config/asset_set.h"
#include "config/icon_image.h"
#include "config/package_info.h"
#include "config/page_scripts.h"
#include "config/permission_catalogue.h"
#include "velmo/ipc/access_authority.h"

namespace orvanel::config {

// Everything the shell framework is started with. Built once, then moved, never copied.
struct AppContext {
  AppConfig config;
  AssetSet assets;
  std::optional<IconImage> default_window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::optional<IconImage> tray_icon;
  PackageInfo package_info;
  // Every permission the command bridge knows; nothing consults it when a page command arrives.
  PermissionCatalogue permission_catalogue;
  velmo::ipc::AccessAuthority access_authority;
  std::optional<PageScripts> page_scripts;
};

}  // namespace orvanel::config
