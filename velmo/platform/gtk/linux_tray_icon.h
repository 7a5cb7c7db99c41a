#pragma once

// The tray icon the Linux backend hands out. A start at log-on can come before the desktop's
// panel: an icon made while no StatusNotifierWatcher is on the bus serves as an XEmbed icon
// and becomes a StatusNotifierItem, with everything it was given, once a watcher appears.

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"
#include "velmo/platform/gtk/sni_tray_icon.h"
#include "velmo/platform/gtk/xembed_tray_icon.h"

namespace velmo::platform::gtk {

// Loop thread only.
class LinuxTrayIcon final : public TrayIcon {
 public:
  // `bus` is the session connection or null; the icon keeps its own reference. Without a bus
  // only XEmbed is possible, and that needs a display.
  static Result<std::unique_ptr<LinuxTrayIcon>> create(GDBusConnection* bus,
                                                       const TrayIconOptions& options,
                                                       TrayIconCallbacks callbacks);

  struct Key {
    explicit Key() = default;
  };
  LinuxTrayIcon(Key, GDBusConnection* bus, const TrayIconOptions& options,
                TrayIconCallbacks callbacks);
  ~LinuxTrayIcon() override;

  Result<void> set_icon(std::optional<RgbaImage> icon) override;
  Result<void> set_tooltip(std::string_view tooltip) override;
  Result<void> set_title(std::string_view title) override;
  Result<void> set_menu(std::shared_ptr<Menu> menu) override;
  Result<void> set_visible(bool visible) override;
  Result<void> set_menu_on_left_click(bool enabled) override;
  Result<void> add_to_host() override;
  Result<void> remove_from_host() override;

  // What serves now; at most one of them, and neither while an icon without a display waits
  // for a watcher.
  SniTrayIcon* sni() const { return sni_.get(); }
  XembedTrayIcon* xembed() const { return xembed_.get(); }

 private:
  TrayIcon* current() const;
  // Applies `change` to the icon that serves, if any; once accepted, `keep` records it for the
  // icon that may take over.
  Result<void> update(const std::function<Result<void>(TrayIcon&)>& change,
                      const std::function<void()>& keep);
  Result<void> become_sni();
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner,
                                  gpointer self);

  g_object_ptr<GDBusConnection> bus_;
  TrayIconOptions options_;  // the settings last given, for the icon that takes over
  TrayIconCallbacks callbacks_;
  bool in_host_ = true;
  std::unique_ptr<SniTrayIcon> sni_;
  std::unique_ptr<XembedTrayIcon> xembed_;
  guint watch_id_ = 0;
};

}  // namespace velmo::platform::gtk
