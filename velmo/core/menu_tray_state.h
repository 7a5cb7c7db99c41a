#pragma once

// What the application keeps of menus and tray icons. Internal to velmo/core.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "velmo/core/menu.h"
#include "velmo/core/tray.h"

namespace velmo::detail {

struct TrayRecord {
  std::string id;
  // Loop thread only; reset when the icon is released.
  std::unique_ptr<platform::TrayIcon> native;
};

struct MenuTrayState {
  // Held while the handlers run, so a handler must not register another.
  std::mutex menu_handlers_mutex;
  std::vector<MenuEventHandler> menu_handlers;

  std::mutex tray_handlers_mutex;
  std::map<std::string, TrayIconEventHandler, std::less<>> tray_handlers;

  std::mutex tray_icons_mutex;
  std::map<std::string, std::shared_ptr<TrayRecord>, std::less<>> tray_icons;
};

}  // namespace velmo::detail
