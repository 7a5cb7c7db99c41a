#include "velmo/commands/menu_items.h"

#include "velmo/commands/menu_roles.h"
#include "velmo/core/app_core.h"

namespace velmo::commands::menu_detail {
namespace {

class ItemResource final : public Resource {
 public:
  ItemResource(std::shared_ptr<Item> item, std::shared_ptr<MenuIndex> index)
      : item_(std::move(item)), index_(std::move(index)) {}
  ~ItemResource() override {
    const ResourceId rid = item_->rid;
    item_.reset();
    std::lock_guard lock(index_->mutex);
    index_->menus.by_rid.erase(rid);
    std::erase_if(index_->menus.shown, [](const auto& weak) { return weak.expired(); });
  }

 private:
  std::shared_ptr<Item> item_;
  // Kept, so a table released after the application's state still finds it.
  std::shared_ptr<MenuIndex> index_;
};

}  // namespace

namespace {

constexpr std::array<std::pair<std::string_view, Kind>, 6> kind_names{{
    {"Menu", Kind::menu},
    {"MenuItem", Kind::menu_item},
    {"Predefined", Kind::predefined},
    {"Submenu", Kind::submenu},
    {"Check", Kind::check},
    {"Icon", Kind::icon},
}};

}  // namespace

std::string_view kind_name(Kind kind) {
  for (const auto& [name, value] : kind_names) {
    if (value == kind) return name;
  }
  return "MenuItem";
}

std::expected<Kind, std::string> decode_kind(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(ipc::invalid_type_text(value, "a string"));
  const auto& text = value.get_ref<const std::string&>();
  for (const auto& [name, kind] : kind_names) {
    if (name == text) return kind;
  }
  return std::unexpected("unknown variant `" + text +
                         "`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, "
                         "`Check`, `Icon`");
}

std::shared_ptr<MenuIndex> menu_index(const AppHandle& app) {
  return app.state<MenuIndex>();
}

// Gives `item` a rid the page can use; a closed one gets a fresh one.
ResourceId ensure_rid(const ipc::Invocation& call, const std::shared_ptr<Item>& item) {
  auto index = menu_index(call.app);
  std::lock_guard lock(index->mutex);
  auto& app = index->menus;
  if (item->rid != 0) {
    auto found = app.by_rid.find(item->rid);
    if (found != app.by_rid.end() && found->second.lock() == item) return item->rid;
  }
  item->rid =
      call.app.resources().add(std::make_unique<ItemResource>(item, index), ResourceMaker::page);
  app.by_rid[item->rid] = item;
  return item->rid;
}

nlohmann::json reference(const ipc::Invocation& call, const std::shared_ptr<Item>& item) {
  const ResourceId rid = ensure_rid(call, item);
  return nlohmann::json::array({rid, item->id, std::string(kind_name(item->kind))});
}

std::string generated_id(const AppHandle& app) {
  return app.generated_id("menu-item-");
}

bool is_container(Kind kind) {
  return kind == Kind::menu || kind == Kind::submenu;
}

// --- Native menus --------------------------------------------------------------------------

namespace {

platform::MenuItemSpec spec_of(const Item& item) {
  using SpecKind = platform::MenuItemSpec::Kind;
  platform::MenuItemSpec spec;
  spec.id = item.id;
  spec.text = item.text;
  spec.enabled = item.enabled;
  spec.accelerator = item.accelerator;
  spec.icon = item.icon;
  switch (item.kind) {
    case Kind::check:
      spec.kind = SpecKind::check;
      spec.checked = item.checked;
      break;
    case Kind::predefined:
      spec.kind = item.role == "Separator" ? SpecKind::separator : SpecKind::normal;
      if (spec.kind == SpecKind::separator) spec.id.clear();
      break;
    case Kind::submenu:
    case Kind::menu:
      spec.kind = SpecKind::submenu;
      for (const auto& child : item.children) spec.children.push_back(spec_of(*child));
      break;
    case Kind::menu_item:
    case Kind::icon: spec.kind = SpecKind::normal; break;
  }
  return spec;
}

std::vector<platform::MenuItemSpec> specs_of(const Item& container) {
  std::vector<platform::MenuItemSpec> specs;
  for (const auto& child : container.children) specs.push_back(spec_of(*child));
  return specs;
}

}  // namespace

void collect(const Item& container, std::string_view id, std::vector<std::shared_ptr<Item>>& out) {
  for (const auto& child : container.children) {
    if (child->id == id) out.push_back(child);
    if (is_container(child->kind)) collect(*child, id, out);
  }
}

std::string sync_shown(AppMenus& app, const Item* skip) {
  std::string failure;
  for (const auto& weak : app.shown) {
    auto item = weak.lock();
    if (!item || !item->native || item.get() == skip) continue;
    const auto specs = specs_of(*item);
    if (auto set = item->native->set_items(specs); !set && failure.empty()) {
      failure = "menu error: " + set.error().message;
    }
  }
  return failure;
}

Answer synced(const ipc::Invocation& call, nlohmann::json value) {
  auto index = menu_index(call.app);
  std::lock_guard lock(index->mutex);
  auto failure = sync_shown(index->menus);
  if (!failure.empty()) return std::unexpected(std::move(failure));
  return value;
}

namespace {

// Loop thread. A choice in the native menu of `root`.
void chosen(const AppHandle& app, const std::weak_ptr<Item>& weak_root,
            const std::string& item_id) {
  auto root = weak_root.lock();
  if (!root) {
    // The page let go of the menu while a window still shows it: the application still hears.
    app.core()->queue_menu_event(item_id);
    return;
  }
  std::vector<std::shared_ptr<Item>> items;
  collect(*root, item_id, items);
  bool flipped = false;
  for (const auto& item : items) {
    // The native menu flipped its own mark; the model follows.
    if (item->kind == Kind::check) {
      item->checked = !item->checked;
      flipped = true;
    }
  }
  app.core()->queue_menu_event(item_id);
  for (const auto& item : items) {
    if (item->kind == Kind::predefined) run_role(app, *root, *item);
    if (item->action) (void)item->action->send(item_id);
  }
  if (!flipped) return;
  // Other menus showing the item follow, though not inside the native menu's own activation,
  // where rebuilding would pull the widgets away. The chosen menu is in step already, and a
  // rebuild there would renumber what a tray host last read.
  (void)app.post([weak_index = std::weak_ptr(menu_index(app)), weak_root] {
    auto index = weak_index.lock();
    auto root = weak_root.lock();
    if (!index || !root) return;
    std::lock_guard lock(index->mutex);
    (void)sync_shown(index->menus, root.get());
  });
}

}  // namespace

std::expected<std::shared_ptr<platform::Menu>, std::string> native_of(
    const ipc::Invocation& call, const std::shared_ptr<Item>& item) {
  if (item->native) return item->native;
  std::weak_ptr<Item> weak = item;
  std::weak_ptr<detail::AppCore> app = call.app.core();
  platform::MenuCallbacks callbacks{.on_item_activated = [app, weak](std::string item_id) {
    if (auto core = app.lock()) chosen(core->handle(), weak, item_id);
  }};
  const auto specs = specs_of(*item);
  auto native = call.app.core()->backend().create_menu(specs, std::move(callbacks));
  if (!native) return std::unexpected("menu error: " + native.error().message);
  item->native = std::move(*native);
  item->app = call.app.core();
  auto index = menu_index(call.app);
  std::lock_guard lock(index->mutex);
  index->menus.shown.push_back(item);
  return item->native;
}

}  // namespace velmo::commands::menu_detail
