/*
 * Keeps one list of item specs, items_, and shows it in three places: a popup menu, the attached
 * window bars and the D-Bus export. set_items and detach_bar rebuild the widgets, while the
 * setters change items_ first, then the matching widgets through the flat nodes_ list, then the
 * export. Clicks from GTK and from tray hosts meet in activated, which brings check marks into
 * line everywhere before it calls the user's callback. The updating_ flag keeps changes made by
 * the program from being taken for clicks.
 */
#include "velmo/platform/gtk/gtk_menu.h"

#include <functional>

#include "velmo/platform/gtk/gtk_window.h"
#include "velmo/platform/gtk/menu_accelerator.h"

namespace velmo::platform::gtk {
namespace {

using Kind = MenuItemSpec::Kind;

// Calls `visit` for every item carrying `item_id`; returns how many there were.
int for_each_with_id(std::vector<MenuItemSpec>& items, std::string_view item_id,
                     const std::function<void(MenuItemSpec&)>& visit) {
  // Separators are neither visited nor counted. An id used once at the top and once in a submenu
  // gives 2, and callers read 0 as an unknown id.
  int found = 0;
  for (MenuItemSpec& item : items) {
    if (item.kind != Kind::separator && item.id == item_id) {
      visit(item);
      ++found;
    }
    // Searches below matching items as well, since ids may repeat at any depth. `visit` must not
    // add or remove items, because the loops hold references into the lists.
    found += for_each_with_id(item.children, item_id, visit);
  }
  return found;
}

constexpr int icon_size = 16;

// An item with its icon beside the text where it has one. The image item is the one kind
// whose child stays the accelerator label, which the text and accelerator code rely on.
GtkWidget* item_widget(const MenuItemSpec& spec) {
  if (!spec.icon) return gtk_menu_item_new_with_label(spec.text.c_str());
  auto pixbuf = pixbuf_from_rgba(*spec.icon);
  if (!pixbuf) return gtk_menu_item_new_with_label(spec.text.c_str());
  // Both sides are forced to the icon size, so a 32 by 16 picture is squeezed to 16 by 16.
  if (gdk_pixbuf_get_width(pixbuf.get()) != icon_size ||
      gdk_pixbuf_get_height(pixbuf.get()) != icon_size) {
    pixbuf = g_object_ptr<GdkPixbuf>(
        gdk_pixbuf_scale_simple(pixbuf.get(), icon_size, icon_size, GDK_INTERP_BILINEAR));
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* widget = gtk_image_menu_item_new_with_label(spec.text.c_str());
  // Scaling gives null when memory runs out; the item then keeps its text and shows no picture.
  if (pixbuf) {
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(widget),
                                  gtk_image_new_from_pixbuf(pixbuf.get()));
    // Without this the desktop's setting for images in menus could hide the icon.
    gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return widget;
}

std::unexpected<Error> no_such_item(std::string_view item_id) {
  return fail(ErrorKind::not_found, "no menu item has the id `" + std::string(item_id) + "`");
}

}  // namespace

Result<std::shared_ptr<GtkMenuImpl>> GtkMenuImpl::create(std::span<const MenuItemSpec> items,
                                                         MenuCallbacks callbacks) {
  auto self = std::make_shared<GtkMenuImpl>(Key{}, std::move(callbacks));
  if (auto built = self->set_items(items); !built) return std::unexpected(built.error());
  return self;
}

GtkMenuImpl::GtkMenuImpl(Key, MenuCallbacks callbacks)
    : callbacks_(std::move(callbacks)),
      menu_(g_object_adopt_ref(GTK_MENU(gtk_menu_new()))),
      dbus_([this](const std::string& item_id) {
        // A host clicked: check items flip here, as GTK flips its own on a click. Hosts are
        // other programs, so a click on a disabled item is not taken on trust.
        std::optional<bool> checked_now;
        // Where several items share the id, one enabled item is enough, and the last check item
        // found decides the new mark. An id that is no longer in the menu leaves this false, so a
        // late click does nothing.
        bool enabled = false;
        for_each_with_id(items_, item_id, [&](MenuItemSpec& item) {
          enabled = enabled || item.enabled;
          if (item.kind == Kind::check) checked_now = !item.checked;
        });
        if (enabled) activated(item_id, checked_now);
      }) {}

// Connections go before the widgets they listen to. The bars are left alone, as they belong to
// their windows.
GtkMenuImpl::~GtkMenuImpl() {
  nodes_.clear();
  gtk_widget_destroy(GTK_WIDGET(menu_.get()));
}

Result<void> GtkMenuImpl::set_items(std::span<const MenuItemSpec> items) {
  // The new list must not point into items_, since a vector cannot be assigned from its own
  // elements; that is why detach_bar passes a copy.
  items_.assign(items.begin(), items.end());
  clear_widgets();
  build(GTK_MENU_SHELL(menu_.get()), items_);
  for (const Bar& bar : bars_) build(bar.shell, items_, bar.accelerators);
  dbus_.set_items(items_);
  return {};
}

// Adds widgets for this bar only and leaves the others standing. The shell is kept as a bare
// pointer, so detach_bar has to be called before the bar is destroyed.
void GtkMenuImpl::attach_bar(GtkMenuShell* bar, GtkAccelGroup* accelerators) {
  bars_.push_back({bar, accelerators});
  build(bar, items_, accelerators);
}

void GtkMenuImpl::detach_bar(GtkMenuShell* bar) {
  // Forgotten before the rebuild, so that clear_widgets does not touch a bar that is going away.
  std::erase_if(bars_, [bar](const Bar& known) { return known.shell == bar; });
  // The bar's widgets go with the bar; their nodes are rebuilt without them.
  (void)set_items(std::vector<MenuItemSpec>(items_));
}

void GtkMenuImpl::clear_widgets() {
  // Drops the connections and our references before the widgets are destroyed.
  nodes_.clear();
  auto clear = [](GtkContainer* shell) {
    // GTK returns a new list here, so destroying children while walking it is fine. The list is
    // ours to free, the widgets are not.
    GList* children = gtk_container_get_children(shell);
    for (GList* child = children; child != nullptr; child = child->next) {
      gtk_widget_destroy(GTK_WIDGET(child->data));
    }
    g_list_free(children);
  };
  clear(GTK_CONTAINER(menu_.get()));
  for (const Bar& bar : bars_) clear(GTK_CONTAINER(bar.shell));
}

// Appends one widget per spec and recurses into submenus. Nodes from the popup and every bar end
// up in the same nodes_, which lets a setter reach all copies of an item in one pass.
void GtkMenuImpl::build(GtkMenuShell* shell, std::span<const MenuItemSpec> items,
                        GtkAccelGroup* accelerators) {
  for (const MenuItemSpec& spec : items) {
    GtkWidget* widget = nullptr;
    switch (spec.kind) {
      case Kind::separator: widget = gtk_separator_menu_item_new(); break;
      case Kind::check:
        widget = gtk_check_menu_item_new_with_label(spec.text.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), spec.checked);
        break;
      case Kind::normal:
      case Kind::submenu: widget = item_widget(spec); break;
    }
    auto node = std::make_unique<Node>();
    node->owner = this;
    node->id = spec.id;
    node->kind = spec.kind;
    node->item = g_object_adopt_ref(GTK_MENU_ITEM(widget));
    gtk_widget_set_sensitive(widget, spec.enabled);
    if (spec.accelerator) {
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
      const MenuAccelerator accelerator = menu_accelerator(*spec.accelerator);
      // A separator has no label child, and only an accelerator label can show the key.
      if (label != nullptr && GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), accelerator.key, accelerator.modifiers);
      }
      // Keys trigger only items in a window's bar; a popup's items cannot be reached then.
      if (accelerators != nullptr && spec.kind != Kind::submenu) {
        gtk_widget_add_accelerator(widget, "activate", accelerators, accelerator.key,
                                   accelerator.modifiers, GTK_ACCEL_VISIBLE);
      }
    }
    if (spec.kind == Kind::submenu) {
      GtkWidget* submenu = gtk_menu_new();
      // The accelerator group is passed down so that nested items of a bar get their keys too.
      build(GTK_MENU_SHELL(submenu), spec.children, accelerators);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else if (spec.kind != Kind::separator) {
      // Connected after the item has its initial check mark, so that is not a choice.
      node->activated = connect_signal(widget, "activate", &GtkMenuImpl::on_activate, node.get());
    }
    gtk_menu_shell_append(shell, widget);
    // GTK widgets start hidden, so an item that is not shown would leave no trace in the menu.
    gtk_widget_show(widget);
    nodes_.push_back(std::move(node));
  }
}

void GtkMenuImpl::on_activate(GtkMenuItem* item, gpointer node_ptr) {
  auto* node = static_cast<Node*>(node_ptr);
  GtkMenuImpl* self = node->owner;
  // Setting a check mark from code emits "activate" as well; without this test set_checked would
  // come back here and report a choice the user did not make.
  if (self->updating_ || !gtk_widget_is_sensitive(GTK_WIDGET(item))) return;
  std::optional<bool> checked_now;
  if (node->kind == Kind::check) {
    // GTK flips the mark before this handler runs, so this is already the new state.
    checked_now = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) != FALSE;
  }
  // The id is copied because the callback may call set_items, which destroys the node.
  self->activated(std::string(node->id), checked_now);
}

// Clicking an unchecked item in a bar turns on that one widget; set_checked(id, true) then carries
// the mark to items_, the popup, other bars and the export. The callback comes last, so it finds
// everything in step and may replace the items.
void GtkMenuImpl::activated(const std::string& item_id, std::optional<bool> checked_now) {
  if (checked_now) (void)set_checked(item_id, *checked_now);
  if (callbacks_.on_item_activated) callbacks_.on_item_activated(item_id);
}

Result<void> GtkMenuImpl::set_enabled(std::string_view item_id, bool enabled) {
  // The list is changed first because later rebuilds read it; an unknown id stops here with the
  // widgets and the export untouched.
  if (for_each_with_id(items_, item_id, [&](MenuItemSpec& item) { item.enabled = enabled; }) == 0) {
    return no_such_item(item_id);
  }
  for (auto& node : nodes_) {
    if (node->id == item_id && node->kind != Kind::separator) {
      gtk_widget_set_sensitive(GTK_WIDGET(node->item.get()), enabled);
    }
  }
  dbus_.set_enabled(item_id, enabled);
  return {};
}

Result<void> GtkMenuImpl::set_checked(std::string_view item_id, bool checked) {
  // Tells an unknown id from one that has no check item. If a normal and a check item share an id,
  // found is 2 and checks is 1, so the call succeeds and changes the check item alone.
  int checks = 0;
  const int found = for_each_with_id(items_, item_id, [&](MenuItemSpec& item) {
    if (item.kind != Kind::check) return;
    item.checked = checked;
    ++checks;
  });
  if (found == 0) return no_such_item(item_id);
  if (checks == 0) {
    return fail(ErrorKind::invalid, "menu item `" + std::string(item_id) + "` is not a check item");
  }
  updating_ = true;
  for (auto& node : nodes_) {
    if (node->id == item_id && node->kind == Kind::check) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(node->item.get()), checked);
    }
  }
  updating_ = false;
  dbus_.set_checked(item_id, checked);
  return {};
}

Result<void> GtkMenuImpl::set_text(std::string_view item_id, std::string_view text) {
  // The copy ends in a null byte as GTK needs, and stays valid even if `text` views a string
  // inside items_ that is about to be overwritten.
  const std::string owned(text);
  if (for_each_with_id(items_, item_id, [&](MenuItemSpec& item) { item.text = owned; }) == 0) {
    return no_such_item(item_id);
  }
  for (auto& node : nodes_) {
    if (node->id == item_id && node->kind != Kind::separator) {
      gtk_menu_item_set_label(node->item.get(), owned.c_str());
    }
  }
  // Passed on unescaped, because DbusMenu doubles the underscores itself.
  dbus_.set_text(item_id, owned);
  return {};
}

Result<void> GtkMenuImpl::popup(Window& window, LogicalPosition at) {
  auto* gtk_window = dynamic_cast<GtkWindowImpl*>(&window);
  if (gtk_window == nullptr || gtk_window->native() == nullptr) {
    return fail(ErrorKind::invalid, "the menu can only open over a live window of this backend");
  }
  // There is no surface until the window is realized, and the popup needs one to anchor to.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtk_window->native()));
  if (surface == nullptr || !gtk_widget_get_visible(GTK_WIDGET(gtk_window->native()))) {
    return fail(ErrorKind::invalid, "the menu cannot open over a window that is not shown");
  }
  if (empty()) return {};
  // The point is relative to the window and loses its fraction: 10.7, 20.2 becomes 10, 20.
  // Matching north-west corners put the menu's top left there.
  const GdkRectangle rect{static_cast<int>(at.x), static_cast<int>(at.y), 1, 1};
  GdkEvent* current = gtk_get_current_event();
  gtk_menu_popup_at_rect(menu_.get(), surface, &rect, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, current);
  // GTK hands out a copy of the current event, or null outside event handling, so the copy is
  // freed here.
  if (current != nullptr) gdk_event_free(current);
  return {};
}

void GtkMenuImpl::popup_at_pointer(const GdkEvent* trigger) {
  if (empty()) return;
  gtk_menu_popup_at_pointer(menu_.get(), trigger);
}

// GTK calls this when it places the menu, so the point is kept in fields instead of locals of
// popup_at_screen. push_in lets GTK shift the menu to fit the screen.
void GtkMenuImpl::place_at_point(GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer self) {
  auto* menu = static_cast<GtkMenuImpl*>(self);
  *x = menu->place_x_;
  *y = menu->place_y_;
  *push_in = TRUE;
}

void GtkMenuImpl::popup_at_screen(int x, int y) {
  if (empty()) return;
  GdkWindow* root = gdk_get_default_root_window();
  // GTK wants logical pixels, so the point is divided by the scale: 301 at scale 2 becomes 150.
  // Without a root window the scale counts as 1.
  const int scale = root != nullptr ? gdk_window_get_scale_factor(root) : 1;
  place_x_ = x / (scale > 0 ? scale : 1);
  place_y_ = y / (scale > 0 ? scale : 1);
  // The placing API wants a window and an event to anchor to; a bus call has neither, so the
  // older call with a position function is the one that can put the menu at a bare point.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(menu_.get(), nullptr, nullptr, &GtkMenuImpl::place_at_point, this, 0,
                 gtk_get_current_event_time());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// A null menu is a valid answer meaning no menu, so callers must test the pointer as well as the
// result. A menu of another type is an error.
Result<std::shared_ptr<GtkMenuImpl>> gtk_menu_of(std::shared_ptr<Menu> menu) {
  if (!menu) return std::shared_ptr<GtkMenuImpl>{};
  auto gtk_menu = std::dynamic_pointer_cast<GtkMenuImpl>(std::move(menu));
  if (!gtk_menu) return fail(ErrorKind::invalid, "the tray menu was not made by this backend");
  return gtk_menu;
}

}  // namespace velmo::platform::gtk
