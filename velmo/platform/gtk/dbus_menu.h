#pragma once

// A menu tree exported on the session bus as com.canonical.dbusmenu, for tray hosts that draw
// the menu themselves.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"

typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace velmo::platform::gtk {

class DbusMenu {
 public:
  // Called with the id of the item a host clicked.
  using Activated = std::function<void(const std::string& item_id)>;

  explicit DbusMenu(Activated on_activated);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Replaces the exported tree.
  void set_items(std::span<const MenuItemSpec> items);
  // Each of these touches every item carrying `item_id`; they never add or remove items.
  void set_enabled(std::string_view item_id, bool enabled);
  void set_checked(std::string_view item_id, bool checked);
  void set_text(std::string_view item_id, std::string_view text);

  // Where the tree lives on the bus; what a tray item names as its Menu.
  const std::string& object_path() const { return object_path_; }

 private:
  struct Node {
    DbusMenu* owner = nullptr;
    std::string id;
    g_object_ptr<DbusmenuMenuitem> item;
    SignalConnection activated;  // declared after `item`, so it goes first
  };

  void add_children(DbusmenuMenuitem* parent, std::span<const MenuItemSpec> items);
  static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

  Activated on_activated_;
  std::string object_path_;
  g_object_ptr<DbusmenuServer> server_;
  g_object_ptr<DbusmenuMenuitem> root_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

// Labels are read with "_" as the mnemonic marker; ours are plain text.
std::string escape_dbusmenu_label(std::string_view text);

}  // namespace velmo::platform::gtk
