#pragma once

// The tray icon as a StatusNotifierItem on the session bus, for desktops with a
// StatusNotifierWatcher. Its menu goes out as the GtkMenuImpl's bus mirror.

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

inline constexpr const char* kStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";

// Loop thread only. Hosts name only the pointer's position in their calls, so the mouse events
// of this icon carry no icon rectangle.
class SniTrayIcon final : public TrayIcon {
 public:
  // `bus` is the session connection; the icon keeps its own reference.
  static Result<std::unique_ptr<SniTrayIcon>> create(GDBusConnection* bus,
                                                     const TrayIconOptions& options,
                                                     TrayIconCallbacks callbacks);

  struct Key {
    explicit Key() = default;
  };
  SniTrayIcon(Key, GDBusConnection* bus, TrayIconCallbacks callbacks);
  ~SniTrayIcon() override;

  Result<void> set_icon(std::optional<RgbaImage> icon) override;
  Result<void> set_tooltip(std::string_view tooltip) override;
  Result<void> set_title(std::string_view title) override;
  Result<void> set_menu(std::shared_ptr<Menu> menu) override;
  Result<void> set_visible(bool visible) override;
  Result<void> set_menu_on_left_click(bool enabled) override;
  Result<void> add_to_host() override;
  Result<void> remove_from_host() override;

  // The well-known name owned while in the host; empty otherwise.
  const std::string& bus_name() const { return bus_name_; }
  const std::string& object_path() const { return object_path_; }

 private:
  Result<void> export_object();
  void try_register();
  void emit(const char* signal, GVariant* args = nullptr);
  void deliver_clicks(MouseButton button, int x, int y);
  GVariant* property(const gchar* name) const;

  static const GDBusInterfaceVTable* vtable();
  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path,
                                   const gchar* interface, const gchar* name, GError** error,
                                   gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar* name, gpointer self);
  static void on_name_lost(GDBusConnection*, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner,
                                  gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar* name, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);

  g_object_ptr<GDBusConnection> bus_;
  TrayIconCallbacks callbacks_;

  std::string id_;
  std::string tooltip_;
  std::string title_;
  std::optional<RgbaImage> icon_;
  std::vector<std::uint8_t> argb_;  // icon_ as the bus carries it
  std::shared_ptr<GtkMenuImpl> menu_;
  bool visible_ = true;
  bool menu_on_left_click_ = false;
  bool menu_on_right_click_ = true;

  std::string object_path_;
  guint object_id_ = 0;
  guint watch_id_ = 0;
  std::string watcher_owner_;  // unique name of the watcher now; empty when there is none
  bool watcher_seen_ = false;  // a watcher was on the bus at some point
  bool in_host_ = false;
  guint own_id_ = 0;
  std::string bus_name_;
  bool name_owned_ = false;
  std::string registering_with_;
  std::string registered_with_;
  // Cancelled when a registration in flight no longer matters, so its reply never reaches us.
  g_object_ptr<GCancellable> pending_;
  // Lets a callback notice that the handler it called destroyed the icon.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ARGB32 with the bytes in network order, as IconPixmap carries it.
Result<std::vector<std::uint8_t>> argb_from_rgba(const RgbaImage& image);

}  // namespace velmo::platform::gtk
