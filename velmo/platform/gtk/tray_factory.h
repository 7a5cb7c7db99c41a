#pragma once

// Entry points of the Linux tray: the GTK backend's create_menu and create_tray_icon call these.

#include <memory>
#include <span>

#include "velmo/platform/backend.h"

namespace velmo::platform::gtk {

// A StatusNotifierItem when a StatusNotifierWatcher is on the session bus, else an XEmbed icon
// that becomes one when a watcher appears (linux_tray_icon.h). Succeeds without any tray host;
// the icon then waits for one.
Result<std::unique_ptr<TrayIcon>> make_linux_tray_icon(const TrayIconOptions& options,
                                                       TrayIconCallbacks callbacks);

Result<std::shared_ptr<Menu>> make_linux_menu(std::span<const MenuItemSpec> items,
                                              MenuCallbacks callbacks);

}  // namespace velmo::platform::gtk
