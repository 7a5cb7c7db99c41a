/*
 * Mirrors a list of menu item specs as a tree of dbusmenu items under one root, which a server
 * object publishes for hosts to read. The nesting lives in those items, while nodes_ is a flat
 * list holding a reference, the id and the click connection of each. set_items swaps the whole
 * tree; the setters walk the flat list and change properties in place. A click travels from the
 * item's signal through its node to the owner's callback.
 */
#include "velmo/platform/gtk/dbus_menu.h"

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "velmo/platform/gtk/gtk_window.h"
#include "velmo/platform/gtk/menu_accelerator.h"

namespace velmo::platform::gtk {
namespace {

// Each live menu needs its own object path on the shared session connection.
std::string next_object_path() {
  // The first menu gets /MenuBar and the second /MenuBar/2; a destroyed menu's number is not
  // handed back.
  static unsigned counter = 0;
  ++counter;
  return counter == 1 ? std::string("/MenuBar") : "/MenuBar/" + std::to_string(counter);
}

}  // namespace

// Doubles each underscore, so `save_as` becomes `save__as` and a host draws one plain underscore.
std::string escape_dbusmenu_label(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

// The path is declared before the server, so it is ready when the server is made from it. The
// empty root stands in until set_items runs.
DbusMenu::DbusMenu(Activated on_activated)
    : on_activated_(std::move(on_activated)),
      object_path_(next_object_path()),
      server_(dbusmenu_server_new(object_path_.c_str())),
      root_(dbusmenu_menuitem_new()) {
  dbusmenu_server_set_root(server_.get(), root_.get());
}

DbusMenu::~DbusMenu() {
  // Cuts the click connections first, so no signal reaches the callback during the teardown.
  nodes_.clear();
  // Unexports the object before the server goes.
  server_.reset();
}

void DbusMenu::set_items(std::span<const MenuItemSpec> items) {
  nodes_.clear();
  // A fresh root makes the server announce one layout change instead of one per child.
  root_.reset(dbusmenu_menuitem_new());
  // The tree is filled before the server gets it, so hosts are not shown a half-built menu.
  add_children(root_.get(), items);
  dbusmenu_server_set_root(server_.get(), root_.get());
}

// Children are added within their parent's turn, so their nodes land first: a File submenu holding
// Open leaves Open, then File in nodes_.
void DbusMenu::add_children(DbusmenuMenuitem* parent, std::span<const MenuItemSpec> items) {
  using Kind = MenuItemSpec::Kind;
  for (const MenuItemSpec& spec : items) {
    // Nodes sit on the heap because their address is the signal's user data and must hold while
    // nodes_ grows.
    auto node = std::make_unique<Node>();
    node->owner = this;
    node->id = spec.id;
    node->item.reset(dbusmenu_menuitem_new());
    DbusmenuMenuitem* item = node->item.get();
    if (spec.kind == Kind::separator) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    } else {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL,
                                     escape_dbusmenu_label(spec.text).c_str());
      dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, spec.enabled);
    }
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
    if (spec.icon) {
      // Hosts take an item's icon as PNG bytes.
      gchar* png = nullptr;
      gsize size = 0;
      auto pixbuf = pixbuf_from_rgba(*spec.icon);
      // An icon that cannot be converted or encoded is left out, and the item still appears.
      if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &size, "png", nullptr, nullptr)) {
        dbusmenu_menuitem_property_set_byte_array(item, DBUSMENU_MENUITEM_PROP_ICON_DATA,
                                                  reinterpret_cast<const guchar*>(png), size);
        g_free(png);
      }
    }
    if (spec.accelerator) {
      const MenuAccelerator accelerator = menu_accelerator(*spec.accelerator);
      GVariantBuilder parts;
      g_variant_builder_init(&parts, G_VARIANT_TYPE("as"));
      for (const auto& part : accelerator.parts) g_variant_builder_add(&parts, "s", part.c_str());
      // The shortcut is a list of key combinations, each a list of strings. The outer array takes
      // over the builder's floating result, so there is nothing to unreference here.
      GVariant* one = g_variant_builder_end(&parts);
      dbusmenu_menuitem_property_set_variant(item, DBUSMENU_MENUITEM_PROP_SHORTCUT,
                                             g_variant_new_array(nullptr, &one, 1));
    }
    // The toggle type also tells set_checked later which items can carry a check mark.
    if (spec.kind == Kind::check) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                     DBUSMENU_MENUITEM_TOGGLE_CHECK);
      dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                         spec.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                      : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }
    if (spec.kind == Kind::submenu) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                     DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
      add_children(item, spec.children);
    } else if (spec.kind != Kind::separator) {
      node->activated = connect_signal(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                       &DbusMenu::on_item_activated, node.get());
    }
    // The parent takes its own reference; ours keeps the item alive while we listen to it.
    dbusmenu_menuitem_child_append(parent, item);
    nodes_.push_back(std::move(node));
  }
}

void DbusMenu::on_item_activated(DbusmenuMenuitem*, guint, gpointer node_ptr) {
  // The connection dies with the node, so the node and its menu are alive here. The id is
  // copied because the callback may replace the tree.
  auto* node = static_cast<Node*>(node_ptr);
  const std::string id = node->id;
  // The node may be gone once this call returns, so nothing may use it afterwards.
  if (node->owner->on_activated_) node->owner->on_activated_(id);
}

// An id that matches nothing is passed over without a report; GtkMenuImpl looks ids up before it
// calls.
void DbusMenu::set_enabled(std::string_view item_id, bool enabled) {
  for (auto& node : nodes_) {
    if (node->id == item_id) {
      dbusmenu_menuitem_property_set_bool(node->item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                          enabled);
    }
  }
}

void DbusMenu::set_checked(std::string_view item_id, bool checked) {
  for (auto& node : nodes_) {
    if (node->id != item_id) continue;
    const gchar* toggle =
        dbusmenu_menuitem_property_get(node->item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE);
    if (toggle == nullptr) continue;
    dbusmenu_menuitem_property_set_int(node->item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                               : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
}

void DbusMenu::set_text(std::string_view item_id, std::string_view text) {
  const std::string label = escape_dbusmenu_label(text);
  for (auto& node : nodes_) {
    // add_children gives a type only to separators, so a missing type means there is a label to
    // change.
    if (node->id == item_id &&
        dbusmenu_menuitem_property_get(node->item.get(), DBUSMENU_MENUITEM_PROP_TYPE) == nullptr) {
      dbusmenu_menuitem_property_set(node->item.get(), DBUSMENU_MENUITEM_PROP_LABEL, label.c_str());
    }
  }
}

}  // namespace velmo::platform::gtk
