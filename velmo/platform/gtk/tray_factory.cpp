#include "velmo/platform/gtk/tray_factory.h"

#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/linux_tray_icon.h"

namespace velmo::platform::gtk {
namespace {

// The shared session connection, or null when there is no session bus.
g_object_ptr<GDBusConnection> session_bus() {
  GError* raw = nullptr;
  g_object_ptr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  g_error_ptr error(raw);
  return bus;
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> make_linux_tray_icon(const TrayIconOptions& options,
                                                       TrayIconCallbacks callbacks) {
  auto bus = session_bus();
  auto icon = LinuxTrayIcon::create(bus.get(), options, std::move(callbacks));
  if (!icon) return std::unexpected(icon.error());
  return std::unique_ptr<TrayIcon>(std::move(*icon));
}

Result<std::shared_ptr<Menu>> make_linux_menu(std::span<const MenuItemSpec> items,
                                              MenuCallbacks callbacks) {
  auto menu = GtkMenuImpl::create(items, std::move(callbacks));
  if (!menu) return std::unexpected(menu.error());
  return std::shared_ptr<Menu>(std::move(*menu));
}

}  // namespace velmo::platform::gtk
