#pragma once

// The Linux Menu: a GtkMenu for popups and its mirror on the bus for tray hosts, kept in step.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/dbus_menu.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

// Loop thread only.
class GtkMenuImpl final : public Menu {
 public:
  static Result<std::shared_ptr<GtkMenuImpl>> create(std::span<const MenuItemSpec> items,
                                                     MenuCallbacks callbacks);

  struct Key {
    explicit Key() = default;
  };
  GtkMenuImpl(Key, MenuCallbacks callbacks);
  ~GtkMenuImpl() override;

  Result<void> set_items(std::span<const MenuItemSpec> items) override;
  Result<void> set_enabled(std::string_view item_id, bool enabled) override;
  Result<void> set_checked(std::string_view item_id, bool checked) override;
  Result<void> set_text(std::string_view item_id, std::string_view text) override;
  Result<void> popup(Window& window, LogicalPosition at) override;

  // Opens at the pointer of `trigger`, the button event that asked for the menu.
  void popup_at_pointer(const GdkEvent* trigger);
  // Opens with its top-left corner at a point in physical screen pixels, for requests that
  // arrive without an input event (a tray host's call over the bus).
  void popup_at_screen(int x, int y);

  // A menu bar that shows the same items, rebuilt with the menu; the bar's owner detaches it
  // before destroying it. The items' accelerators go into `accelerators`, the group of the
  // window holding the bar, when given.
  void attach_bar(GtkMenuShell* bar, GtkAccelGroup* accelerators = nullptr);
  void detach_bar(GtkMenuShell* bar);

  bool empty() const { return items_.empty(); }
  bool is_open() const { return gtk_widget_get_visible(GTK_WIDGET(menu_.get())); }
  const std::string& dbus_object_path() const { return dbus_.object_path(); }
  GtkMenu* native() const { return menu_.get(); }

 private:
  struct Node {
    GtkMenuImpl* owner = nullptr;
    std::string id;
    MenuItemSpec::Kind kind = MenuItemSpec::Kind::normal;
    g_object_ptr<GtkMenuItem> item;
    SignalConnection activated;  // declared after `item`, so it goes first
  };

  struct Bar {
    GtkMenuShell* shell = nullptr;
    GtkAccelGroup* accelerators = nullptr;
  };

  void build(GtkMenuShell* shell, std::span<const MenuItemSpec> items,
             GtkAccelGroup* accelerators = nullptr);
  void clear_widgets();
  void activated(const std::string& item_id, std::optional<bool> checked_now);
  static void on_activate(GtkMenuItem* item, gpointer node);
  static void place_at_point(GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer self);

  MenuCallbacks callbacks_;
  std::vector<MenuItemSpec> items_;
  g_object_ptr<GtkMenu> menu_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Bar> bars_;
  DbusMenu dbus_;
  // Set while we change check marks ourselves: GTK reports those as activations.
  bool updating_ = false;
  int place_x_ = 0;
  int place_y_ = 0;
};

// The menu a tray icon is given, as this backend's own: none stays none; a menu some other
// backend made is refused.
Result<std::shared_ptr<GtkMenuImpl>> gtk_menu_of(std::shared_ptr<Menu> menu);

}  // namespace velmo::platform::gtk
