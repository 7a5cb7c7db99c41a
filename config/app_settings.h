#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/directory_overrides.h"
#include "config/security_settings.h"
#include "config/window_definition.h"

namespace orvanel::config {

// A tray icon the framework would make on its own; this program makes its tray icon in set-up.
struct TrayIconSettings {
  std::optional<std::string> id;
  std::filesystem::path icon_path;
  bool icon_as_template = false;
  bool menu_on_left_click = true;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
};

struct AppSettings {
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  std::optional<TrayIconSettings> tray_icon_settings;
  bool macos_private_interfaces = false;
  bool global_page_api = false;
  bool gtk_application_id = false;
  std::optional<DirectoryOverrides> directory_overrides;
};

}  // namespace orvanel::config
