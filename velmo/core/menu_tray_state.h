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

// Any thread. Handlers are handed out as snapshots and called outside the locks, so a handler
// may register another, build a tray icon or remove one; what it registers hears the next event.
class MenuTrayState {
 public:
  using MenuHandlers = std::vector<std::shared_ptr<const MenuEventHandler>>;

  void add_menu_handler(MenuEventHandler handler);
  MenuHandlers menu_handlers() const;

  // Replaces the handler registered under `id`.
  void set_tray_handler(const std::string& id, TrayIconEventHandler handler);
  // Null when none is registered under `id`.
  std::shared_ptr<const TrayIconEventHandler> tray_handler(std::string_view id) const;
  void erase_tray_handler(std::string_view id);

  void add_tray_icon(std::shared_ptr<TrayRecord> record);
  std::shared_ptr<TrayRecord> find_tray_icon(std::string_view id) const;
  // The record taken out, or null when no icon is registered under `id`.
  std::shared_ptr<TrayRecord> take_tray_icon(std::string_view id);
  void forget_tray_icons();

 private:
  mutable std::mutex handlers_mutex_;
  MenuHandlers menu_handlers_;
  std::map<std::string, std::shared_ptr<const TrayIconEventHandler>, std::less<>> tray_handlers_;

  mutable std::mutex tray_icons_mutex_;
  std::map<std::string, std::shared_ptr<TrayRecord>, std::less<>> tray_icons_;
};

}  // namespace velmo::detail
