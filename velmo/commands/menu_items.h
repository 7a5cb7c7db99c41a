#pragma once

// The page's menus as the menu commands keep them: items, their rids, and the native menus that
// show them. Internal to the menu commands.

#include <array>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/commands/command_table.h"
#include "velmo/commands/menu_commands.h"
#include "velmo/core/loop_task.h"
#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"
#include "velmo/platform/backend.h"

namespace velmo::commands::menu_detail {

enum class Kind { menu_item, check, icon, predefined, submenu, menu };

std::string_view kind_name(Kind kind);
std::expected<Kind, std::string> decode_kind(const nlohmann::json& value);

// The predefined items: the page's name, the text shown when the page gives none.
struct Role {
  std::string_view name;
  std::string_view text;
};
inline constexpr std::array<Role, 16> roles{{
    {"Separator", ""},
    {"Copy", "Copy"},
    {"Cut", "Cut"},
    {"Paste", "Paste"},
    {"SelectAll", "Select All"},
    {"Undo", "Undo"},
    {"Redo", "Redo"},
    {"Minimize", "Minimize"},
    {"Maximize", "Maximize"},
    {"Fullscreen", "Toggle Full Screen"},
    {"Hide", "Hide"},
    {"HideOthers", "Hide Others"},
    {"ShowAll", "Show All"},
    {"CloseWindow", "Close Window"},
    {"Quit", "Quit"},
    {"About", "About"},
}};

struct Item {
  Kind kind = Kind::menu_item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<platform::Accelerator> accelerator;
  std::optional<platform::RgbaImage> icon;
  std::string role;  // predefined items only
  std::optional<AboutMetadata> about;
  std::vector<std::shared_ptr<Item>> children;  // menus and submenus only
  std::shared_ptr<ipc::Channel> action;
  ResourceId rid = 0;

  // Menus and submenus, once shown somewhere. Released on the loop thread.
  std::weak_ptr<detail::AppCore> app;
  std::shared_ptr<platform::Menu> native;

  Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  ~Item() {
    if (native) detail::release_on_loop(app, std::move(native));
  }
};

// Everything of one application's menus: rid lookups, the menus shown, the window bars.
struct AppMenus {
  std::map<ResourceId, std::weak_ptr<Item>> by_rid;
  std::vector<std::weak_ptr<Item>> shown;  // items with a native menu
  // Weak: the page's rid keeps a menu, the window keeps only the native one it shows.
  std::weak_ptr<Item> app_menu;
  std::map<std::string, std::weak_ptr<Item>, std::less<>> window_menus;
};

// One application's (AppHandle::state): the resource table owns the items, this only watches.
struct MenuIndex {
  std::recursive_mutex mutex;
  AppMenus menus;
};

std::shared_ptr<MenuIndex> menu_index(const AppHandle& app);
// A rid the page can use for `item`; a closed one gets a fresh one.
ResourceId ensure_rid(const ipc::Invocation& call, const std::shared_ptr<Item>& item);
// [rid, id, kind] as the page reads an item.
nlohmann::json reference(const ipc::Invocation& call, const std::shared_ptr<Item>& item);
// "menu-item-<n>", counted in `app`.
std::string generated_id(const AppHandle& app);
bool is_container(Kind kind);
// Every item below `container` carrying `id`, depth first.
void collect(const Item& container, std::string_view id, std::vector<std::shared_ptr<Item>>& out);
// Loop thread, under the index's lock. Brings every shown native menu but `skip` in line with
// the model; the first refusal's text, or empty.
std::string sync_shown(AppMenus& app, const Item* skip = nullptr);
// Syncs the shown menus and answers `value`, or the refusal.
Answer synced(const ipc::Invocation& call, nlohmann::json value = nullptr);
// Loop thread. The native menu showing `item`, made on first use.
std::expected<std::shared_ptr<platform::Menu>, std::string> native_of(
    const ipc::Invocation& call, const std::shared_ptr<Item>& item);

}  // namespace velmo::commands::menu_detail
