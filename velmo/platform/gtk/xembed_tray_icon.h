/*
 * Declares a tray icon that wraps one GtkStatusIcon and keeps the application's wishes beside it.
 * Objects come from create(), which can report failure where a constructor cannot. Whether the
 * icon shows follows from visible_ and in_host_ together, so the setters for either go through
 * update_shown().
 */
#pragma once

// The tray icon for X11 desktops without a StatusNotifierWatcher: a GtkStatusIcon, which docks
// into an XEmbed system tray.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

// Loop thread only.
class XembedTrayIcon final : public TrayIcon {
 public:
  static Result<std::unique_ptr<XembedTrayIcon>> create(const TrayIconOptions& options,
                                                        TrayIconCallbacks callbacks);

  // std::make_unique needs a public constructor; this parameter marks it as create()'s own. As
  // Key() is explicit, a bare {} does not convert to it.
  struct Key {
    explicit Key() = default;
  };
  XembedTrayIcon(Key, GtkStatusIcon* icon, TrayIconCallbacks callbacks);
  ~XembedTrayIcon() override;

  Result<void> set_icon(std::optional<RgbaImage> icon) override;
  Result<void> set_tooltip(std::string_view tooltip) override;
  Result<void> set_title(std::string_view title) override;
  Result<void> set_menu(std::shared_ptr<Menu> menu) override;
  Result<void> set_visible(bool visible) override;
  Result<void> set_menu_on_left_click(bool enabled) override;
  Result<void> add_to_host() override;
  Result<void> remove_from_host() override;

  // Whether a tray host has docked the icon.
  bool is_embedded() const;
  // Borrowed: the pointer is good only as long as this object holds the icon.
  GtkStatusIcon* native() const { return icon_.get(); }

 private:
  void update_shown();
  void deliver(const GdkEventButton* event);
  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);

  g_object_ptr<GtkStatusIcon> icon_;
  TrayIconCallbacks callbacks_;
  std::string id_;
  std::shared_ptr<GtkMenuImpl> menu_;
  bool visible_ = true;
  bool in_host_ = false;
  bool menu_on_left_click_ = false;
  bool menu_on_right_click_ = true;
  std::vector<SignalConnection> signals_;
  // Watched through a weak_ptr while a callback runs, to notice that the callback destroyed this
  // object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo::platform::gtk
