#include "velmo/platform/gtk/tray_factory.h"

#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/sni_tray_icon.h"
#include "velmo/platform/gtk/xembed_tray_icon.h"

namespace velmo::platform::gtk {
namespace {

// The shared session connection, or null when there is no session bus.
g_object_ptr<GDBusConnection> session_bus() {
  GError* raw = nullptr;
  g_object_ptr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  g_error_ptr error(raw);
  return bus;
}

bool has_owner(GDBusConnection* bus, const char* name) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      &raw);
  g_error_ptr error(raw);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> make_linux_tray_icon(const TrayIconOptions& options,
                                                       TrayIconCallbacks callbacks) {
  if (auto bus = session_bus(); bus && has_owner(bus.get(), kStatusNotifierWatcher)) {
    auto icon = SniTrayIcon::create(bus.get(), options, std::move(callbacks));
    if (!icon) return std::unexpected(icon.error());
    return std::unique_ptr<TrayIcon>(std::move(*icon));
  }
  auto icon = XembedTrayIcon::create(options, std::move(callbacks));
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
