/*
 * Answers the page's menu commands by building and changing a tree of Item objects. JSON arguments
 * become shared Items: existing ones are found by rid through the application's MenuIndex, new
 * ones are built from options. A command that changes an existing item edits the tree first and
 * then ends in synced(), which passes the change to the native menus already made. Commands that
 * show a menu get its native form from native_of(). Errors travel up as text in std::expected, and
 * decoding comes before any change, so a bad argument leaves the tree as it was.
 */
#include "velmo/commands/menu_commands.h"

#include <algorithm>
#include <array>
#include <functional>

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/commands/image_arguments.h"
#include "velmo/commands/image_store.h"
#include "velmo/commands/menu_items.h"
#include "velmo/core/accelerator.h"
#include "velmo/core/app_core.h"
#include "velmo/ipc/bridge.h"

namespace velmo::commands {
namespace {

using namespace menu_detail;

// --- Arguments -----------------------------------------------------------------------------

std::expected<std::shared_ptr<Item>, std::string> lookup(const ipc::Invocation& call,
                                                         ResourceId rid, Kind kind) {
  // by_rid holds weak pointers, so a rid may be listed while its item is gone; lock() then gives
  // null and the rid counts as not open. The strong pointer returned keeps the item alive for the
  // caller. The kind must match as well: rid 7 opened as a Check but named as a Submenu gets the
  // same error as an unknown rid.
  auto index = menu_index(call.app);
  std::lock_guard lock(index->mutex);
  auto& app = index->menus;
  auto found = app.by_rid.find(rid);
  std::shared_ptr<Item> item = found == app.by_rid.end() ? nullptr : found->second.lock();
  if (!item || item->kind != kind) {
    return std::unexpected("resource id " + std::to_string(rid) + " is not an open " +
                           std::string(kind_name(kind)));
  }
  return item;
}

// `[rid, kind]` as the page names an item.
std::expected<std::shared_ptr<Item>, std::string> decode_reference(const ipc::Invocation& call,
                                                                   const nlohmann::json& value) {
  // Exactly two values are taken, while reference() sends three, [rid, id, kind]; the page has to
  // leave out the id when it names the item again.
  if (!value.is_array() || value.size() != 2) {
    return std::unexpected(ipc::invalid_type_text(value, "an item reference [rid, kind]"));
  }
  auto rid = decode_resource_id(value[0]);
  if (!rid) return std::unexpected(std::move(rid.error()));
  auto kind = decode_kind(value[1]);
  if (!kind) return std::unexpected(std::move(kind.error()));
  return lookup(call, *rid, *kind);
}

// Declared ahead because the decoders are recursive: an entry with `items` builds a submenu, whose
// own entries go through decode_entries and decode_entry again.
std::expected<std::shared_ptr<Item>, std::string> build_item(const ipc::Invocation& call, Kind kind,
                                                             const nlohmann::json& options);

// An entry of `items`: a reference, or the options of a new item of the kind its keys imply.
std::expected<std::shared_ptr<Item>, std::string> decode_entry(const ipc::Invocation& call,
                                                               const nlohmann::json& value) {
  if (!value.is_object()) return decode_reference(call, value);
  Kind kind = Kind::menu_item;
  // The first key present decides, whatever its value, so the order matters when several are
  // given: an entry with both `items` and `icon` is a submenu with an icon, and {"text": "Bold",
  // "checked": false} is a check item. With none of the four keys it is a plain item.
  if (value.contains("item"))
    kind = Kind::predefined;
  else if (value.contains("items"))
    kind = Kind::submenu;
  else if (value.contains("checked"))
    kind = Kind::check;
  else if (value.contains("icon"))
    kind = Kind::icon;
  return build_item(call, kind, value);
}

// Decodes the whole list before a caller inserts any of it: the first bad entry fails the call and
// the parent keeps its children. An empty array is accepted and gives an empty list.
std::expected<std::vector<std::shared_ptr<Item>>, std::string> decode_entries(
    const ipc::Invocation& call, const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(ipc::invalid_type_text(value, "a sequence"));
  std::vector<std::shared_ptr<Item>> items;
  for (const auto& entry : value) {
    auto item = decode_entry(call, entry);
    if (!item) return std::unexpected(std::move(item.error()));
    // Only a reference can bring a Menu here, since decode_entry does not choose that kind for new
    // options.
    if ((*item)->kind == Kind::menu) return std::unexpected("a Menu cannot be an item of a menu");
    items.push_back(std::move(*item));
  }
  return items;
}

// A missing key and an explicit null both give the fallback. A value that does not decode is an
// error that names the key, so a wrong type is not mistaken for an absent option.
std::expected<std::string, std::string> string_option(const nlohmann::json& options,
                                                      std::string_view key, std::string fallback) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return fallback;
  auto text = ipc::decode_string(*found);
  if (!text) return std::unexpected("`" + std::string(key) + "`: " + text.error());
  return *text;
}

// Follows the rule of string_option: with a fallback of true, both {} and {"enabled": null} give
// true.
std::expected<bool, std::string> bool_option(const nlohmann::json& options, std::string_view key,
                                             bool fallback) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return fallback;
  auto flag = ipc::decode_bool(*found);
  if (!flag) return std::unexpected("`" + std::string(key) + "`: " + flag.error());
  return *flag;
}

// Predefined: "Copy", or {"About": {...} | null}.
std::expected<void, std::string> apply_role(Item& item, const nlohmann::json& value) {
  // Fills in the role, the text and, for About, the metadata. After an error the item may be half
  // filled; build_item then drops it, so it does not reach a menu.
  std::string name;
  const nlohmann::json* about = nullptr;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object() && value.size() == 1) {
    name = value.begin().key();
    // Set even when the value is null, so {"Copy": null} is refused below like other settings,
    // while {"About": null} passes as an About item without settings.
    about = &value.begin().value();
  } else {
    return std::unexpected("`item`: " + ipc::invalid_type_text(value, "a predefined item"));
  }
  auto role = std::ranges::find(roles, name, &Role::name);
  if (role == roles.end()) {
    return std::unexpected("`item`: unknown predefined item `" + name + "`");
  }
  if (about != nullptr && name != "About") {
    return std::unexpected("`item`: `" + name + "` takes no settings");
  }
  item.role = name;
  item.text = std::string(role->text);
  if (name == "About") {
    // Made for the bare string "About" too, so about_metadata() finds an entry for it, with empty
    // name and version.
    AboutMetadata metadata;
    if (about != nullptr && !about->is_null()) {
      if (!about->is_object()) {
        return std::unexpected("`item`: " + ipc::invalid_type_text(*about, "About settings"));
      }
      auto name_text = string_option(*about, "name", "");
      auto version = string_option(*about, "version", "");
      auto copyright = string_option(*about, "copyright", "");
      if (!name_text) return std::unexpected(name_text.error());
      if (!version) return std::unexpected(version.error());
      if (!copyright) return std::unexpected(copyright.error());
      metadata.name = *name_text;
      metadata.version = *version;
      if (about->contains("copyright") && !(*about)["copyright"].is_null()) {
        metadata.copyright = *copyright;
      }
      if (auto authors = about->find("authors"); authors != about->end() && !authors->is_null()) {
        auto list = decode_strings(*authors);
        if (!list) return std::unexpected("`authors`: " + list.error());
        metadata.authors = std::move(*list);
      }
    }
    // A name of "Notes" gives "About Notes"; without a name the text from the roles table stays. A
    // `text` option replaces either one, as build_item reads it afterwards.
    if (!metadata.name.empty()) item.text = "About " + metadata.name;
    item.about = std::move(metadata);
  }
  return {};
}

// Would putting `child` into `parent` make a menu hold itself?
bool holds(const Item& child, const Item* parent) {
  // Walks the subtree of `child` depth first and compares addresses, not ids. If A holds B,
  // putting A into B asks holds(A, B): A is not B, but its child is, so the answer is true. The
  // walk ends because the tree has no loops, which the call in children_arg upholds.
  if (&child == parent) return true;
  return std::ranges::any_of(child.children,
                             [&](const auto& grandchild) { return holds(*grandchild, parent); });
}

// Copies the options into an item that nothing else refers to yet, so an error at any step simply
// drops it. No rid is given here: the `new` command asks for one for the outer item, and nested
// items get theirs when reference() first sends them to the page.
std::expected<std::shared_ptr<Item>, std::string> build_item(const ipc::Invocation& call, Kind kind,
                                                             const nlohmann::json& options) {
  if (!options.is_null() && !options.is_object()) {
    return std::unexpected(ipc::invalid_type_text(options, "menu item options"));
  }
  // A shared empty object replaces null options, so `opts` can be a reference and the lookups
  // below need no null case.
  static const nlohmann::json none = nlohmann::json::object();
  const auto& opts = options.is_null() ? none : options;
  auto item = std::make_shared<Item>();
  item->kind = kind;
  auto id = string_option(opts, "id", generated_id(call.app));
  if (!id) return std::unexpected(std::move(id.error()));
  item->id = std::move(*id);
  auto enabled = bool_option(opts, "enabled", true);
  if (!enabled) return std::unexpected(std::move(enabled.error()));
  item->enabled = *enabled;
  auto checked = bool_option(opts, "checked", false);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // `checked` must decode as a bool for every kind, but its value counts only for a check item;
  // the others store false.
  item->checked = kind == Kind::check && *checked;

  // The role has to come before `text`, because it sets item->text, the fallback used there:
  // {"item": "Copy"} keeps the text from the roles table, and adding "text": "Duplicate" replaces
  // it.
  if (kind == Kind::predefined) {
    auto role = opts.find("item");
    if (role == opts.end()) return std::unexpected("a predefined item needs `item`");
    if (auto applied = apply_role(*item, *role); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  auto text = string_option(opts, "text", item->text);
  if (!text) return std::unexpected(std::move(text.error()));
  item->text = std::move(*text);
  auto accelerator = string_option(opts, "accelerator", "");
  if (!accelerator) return std::unexpected(std::move(accelerator.error()));
  if (!accelerator->empty()) {
    auto parsed = parse_accelerator(*accelerator);
    if (!parsed) return std::unexpected(std::move(parsed.error().message));
    item->accelerator = *parsed;
  }
  if (auto icon = opts.find("icon"); icon != opts.end()) {
    auto image = decode_icon(call.app.resources(), *icon);
    if (!image) return std::unexpected("`icon`: " + image.error());
    item->icon = std::move(*image);
  }
  // No holds() check is needed: the item is new, so none of its children can already contain it.
  // Null counts as left out for every kind, but even an empty array is refused when the kind is
  // not a container.
  if (auto items = opts.find("items"); items != opts.end() && !items->is_null()) {
    if (!is_container(kind)) return std::unexpected("only a menu or a submenu holds `items`");
    auto children = decode_entries(call, *items);
    if (!children) return std::unexpected("`items`: " + children.error());
    item->children = std::move(*children);
  }
  return item;
}

// --- Commands ------------------------------------------------------------------------------

using KindSet = std::initializer_list<Kind>;
constexpr std::string_view menu_group = "menu";

// The item a command acts on: `rid` and `kind` of the call, and the kind one it applies to.
std::expected<std::shared_ptr<Item>, std::string> target(const ipc::Invocation& call,
                                                         KindSet accepted) {
  // Tests the named kind against the command's set before looking up the item; lookup() then makes
  // sure the item really has that kind. Commands can therefore use the result without testing
  // item->kind again.
  auto rid = ipc::required_arg<ResourceId>(call, "rid", decode_resource_id);
  if (!rid) return std::unexpected(std::move(rid.error()));
  auto kind = ipc::required_arg<Kind>(call, "kind", decode_kind);
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (std::ranges::find(accepted, *kind) == accepted.end()) {
    return std::unexpected("`" + call.command + "` does not apply to a " +
                           std::string(kind_name(*kind)));
  }
  return lookup(call, *rid, *kind);
}

// A KindSet only refers to its array. At namespace scope that array lasts as long as the program,
// so the sets can be passed by value. A kind left out of a set makes target() refuse the command:
// a Predefined is in `texted` but not in `switchable`, so its text can be set but not its enabled
// state.
constexpr KindSet containers = {Kind::menu, Kind::submenu};
constexpr KindSet texted = {Kind::menu_item, Kind::check, Kind::icon, Kind::predefined,
                            Kind::submenu};
constexpr KindSet switchable = {Kind::menu_item, Kind::check, Kind::icon, Kind::submenu};
constexpr KindSet accelerated = {Kind::menu_item, Kind::check, Kind::icon};
constexpr KindSet checkable = {Kind::check};
constexpr KindSet iconed = {Kind::icon, Kind::submenu};

// Refuses the whole list if one entry would close a loop. This has to happen before insert_at(),
// because holds(), collect() and spec_of() follow children with no depth limit of their own.
std::expected<std::vector<std::shared_ptr<Item>>, std::string> children_arg(
    const ipc::Invocation& call, const Item& parent) {
  ipc::ArgDecoder<std::vector<std::shared_ptr<Item>>> decode =
      [&call](const nlohmann::json& value) { return decode_entries(call, value); };
  auto items = ipc::required_arg(call, "items", decode);
  if (!items) return items;
  for (const auto& item : *items) {
    if (holds(*item, &parent)) return std::unexpected("a submenu cannot hold itself");
  }
  return items;
}

// `position` must not exceed the number of children, or the iterator would pass the end. The items
// go in as a block and keep their order: [a, b] at position 0 of [c] gives [a, b, c].
Answer insert_at(const ipc::Invocation& call, Item& parent,
                 std::vector<std::shared_ptr<Item>> items, std::size_t position) {
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(position),
                         items.begin(), items.end());
  return synced(call);
}

std::expected<std::optional<std::pair<double, double>>, std::string> decode_position(
    const nlohmann::json& value, double scale) {
  if (value.is_null()) return std::nullopt;
  const nlohmann::json* point = &value;
  bool physical = false;
  if (value.is_object() && value.size() == 1 &&
      (value.contains("Logical") || value.contains("Physical"))) {
    physical = value.contains("Physical");
    point = &value.begin().value();
  }
  if (!point->is_object() || !point->contains("x") || !point->contains("y") ||
      !(*point)["x"].is_number() || !(*point)["y"].is_number()) {
    return std::unexpected(ipc::invalid_type_text(value, "a position {x, y}"));
  }
  double x = (*point)["x"].get<double>();
  double y = (*point)["y"].get<double>();
  // With a scale of zero or less the division would make no sense, so the numbers are kept
  // unchanged.
  if (physical && scale > 0) {
    x /= scale;
    y /= scale;
  }
  return std::pair{x, y};
}

// The window a call names by label, or the calling one.
std::expected<WindowHandle, std::string> named_window(const ipc::Invocation& call) {
  auto label = ipc::optional_arg<std::string>(call, "window", ipc::decode_string);
  if (!label) return std::unexpected(std::move(label.error()));
  if (!*label) return call.window;
  // The label is looked up among the webviews, and the window is the one that webview belongs to.
  auto webview = call.app.webview(**label);
  if (!webview) return std::unexpected("window not found: " + **label);
  return webview->window();
}

// Null when no earlier menu was recorded or it has been released. Otherwise reference() also gives
// the old menu a fresh rid if the page had closed its resource.
Answer previous(const ipc::Invocation& call, const std::shared_ptr<Item>& menu) {
  if (!menu) return nullptr;
  return reference(call, menu);
}

// Adds one submenu of predefined items, using names from the code instead of JSON. Each name must
// be in the roles table, as the result of the search is used without a test.
void add_defaults(const AppHandle& app, std::vector<std::shared_ptr<Item>>& into,
                  const std::string& text, std::initializer_list<std::string_view> entries,
                  const MenuFacts& facts) {
  auto submenu = std::make_shared<Item>();
  submenu->kind = Kind::submenu;
  submenu->id = generated_id(app);
  submenu->text = text;
  for (auto name : entries) {
    auto item = std::make_shared<Item>();
    item->kind = Kind::predefined;
    item->id = generated_id(app);
    auto role = std::ranges::find(roles, name, &Role::name);
    item->role = std::string(name);
    item->text = std::string(role->text);
    if (name == "About") {
      AboutMetadata about{.name = facts.name, .version = facts.version};
      if (facts.publisher) about.authors = std::vector<std::string>{*facts.publisher};
      about.copyright = facts.copyright_notice;
      item->text = "About " + facts.name;
      item->about = std::move(about);
    }
    submenu->children.push_back(std::move(item));
  }
  into.push_back(std::move(submenu));
}

// Builds the handler for each command name. Handlers keep no items between calls; they find their
// target again by rid, so a closed resource leads to an error and not to a stale item.
// create_default shares ownership of `facts`, which therefore live as long as its handler.
CommandMap menu_commands(const std::shared_ptr<const MenuFacts>& facts) {
  CommandMap map;
  map["new"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(kind, ipc::required_arg<Kind>(call, "kind", decode_kind));
    VELMO_ARG(handler, ipc::optional_arg<std::uint64_t>(call, "handler", ipc::decode_channel_ref));
    const nlohmann::json options =
        call.args.is_object() && call.args.contains("options") ? call.args["options"] : nullptr;
    if (auto repeated = ipc::repeated_key_text(call, "options")) {
      return std::unexpected(ipc::invalid_args_text("options", call.command, *repeated));
    }
    auto item = build_item(call, kind, options);
    if (!item) {
      return std::unexpected(ipc::invalid_args_text("options", call.command, item.error()));
    }
    // Goes on the outer item only; items built from `items` get no action from this handler.
    if (handler) (*item)->action = page_channel(call, *handler);
    // Comes last, so a failed build leaves no resource behind. From here the resource keeps the
    // item alive, as the index holds only a weak pointer.
    const ResourceId rid = ensure_rid(call, *item);
    return nlohmann::json::array({rid, (*item)->id});
  };
  map["create_default"] = [facts](const ipc::Invocation& call) -> Answer {
    auto menu = std::make_shared<Item>();
    menu->kind = Kind::menu;
    menu->id = generated_id(call.app);
    add_defaults(call.app, menu->children, facts->name, {"About", "Separator", "Quit"}, *facts);
    add_defaults(call.app, menu->children, "File", {"CloseWindow", "Separator", "Quit"}, *facts);
    add_defaults(call.app, menu->children, "Edit",
                 {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "Separator", "SelectAll"},
                 *facts);
    add_defaults(call.app, menu->children, "View", {"Fullscreen"}, *facts);
    add_defaults(call.app, menu->children, "Window",
                 {"Minimize", "Maximize", "Separator", "CloseWindow"}, *facts);
    // Only the root gets a rid now. The submenus and their entries get theirs when `items` or
    // `get` sends them to the page.
    const ResourceId rid = ensure_rid(call, menu);
    return nlohmann::json::array({rid, menu->id});
  };
  map["append"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    VELMO_ARG(items, children_arg(call, *parent));
    return insert_at(call, *parent, std::move(items), parent->children.size());
  };
  map["prepend"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    VELMO_ARG(items, children_arg(call, *parent));
    return insert_at(call, *parent, std::move(items), 0);
  };
  map["insert"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    VELMO_ARG(items, children_arg(call, *parent));
    VELMO_ARG(position, ipc::required_arg<std::uint32_t>(call, "position", ipc::decode_u32));
    // A position equal to the count is allowed and appends: with 3 items, 3 is accepted and 4 is
    // an error. insert_at() depends on this bound.
    if (position > parent->children.size()) {
      return std::unexpected("position " + std::to_string(position) +
                             " is past the end of the menu, which has " +
                             std::to_string(parent->children.size()) + " items");
    }
    return insert_at(call, *parent, std::move(items), position);
  };
  map["remove"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    ipc::ArgDecoder<std::shared_ptr<Item>> decode = [&call](const nlohmann::json& value) {
      return decode_reference(call, value);
    };
    VELMO_ARG(item, ipc::required_arg(call, "item", decode));
    // Compares shared pointers, so it has to be the same item and not just one with an equal id.
    // Only the first place is cleared: removing x from [x, y, x] leaves [y, x].
    auto found = std::ranges::find(parent->children, item);
    if (found == parent->children.end()) return std::unexpected("the item is not in this menu");
    parent->children.erase(found);
    return synced(call);
  };
  map["remove_at"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    VELMO_ARG(position, ipc::required_arg<std::uint32_t>(call, "position", ipc::decode_u32));
    // Unlike in insert, a position past the end is not an error but gives null. With 3 items the
    // last one that removes something is 2.
    if (position >= parent->children.size()) return nullptr;
    // A strong copy is needed: erase() may drop the last other owner, and reference() still has to
    // read the item and perhaps give it a rid.
    auto item = parent->children[position];
    parent->children.erase(parent->children.begin() + position);
    return synced(call, reference(call, item));
  };
  map["items"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    auto list = nlohmann::json::array();
    for (const auto& item : parent->children) list.push_back(reference(call, item));
    return list;
  };
  map["get"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(parent, target(call, containers));
    VELMO_ARG(id, ipc::required_arg<std::string>(call, "id", ipc::decode_string));
    // Direct children are tried first, so one of them wins over an item with the same id inside an
    // earlier submenu. Only then does collect() search the deeper levels, and its first match in
    // menu order is taken.
    for (const auto& item : parent->children) {
      if (item->id == id) return reference(call, item);
    }
    std::vector<std::shared_ptr<Item>> deeper;
    collect(*parent, id, deeper);
    if (deeper.empty()) return nullptr;
    return reference(call, deeper.front());
  };
  map["popup"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(menu, target(call, containers));
    VELMO_ARG(window, named_window(call));
    platform::Window* native_window = call.app.native_window(window);
    if (native_window == nullptr) return std::unexpected("the window is gone");
    const double scale = native_window->scale_factor();
    const nlohmann::json at =
        call.args.is_object() && call.args.contains("at") ? call.args["at"] : nullptr;
    auto point = decode_position(at, scale);
    if (!point) return std::unexpected(ipc::invalid_args_text("at", call.command, point.error()));
    platform::LogicalPosition where;
    if (*point) {
      where = {(*point)->first, (*point)->second};
    } else {
      // At the pointer: its screen place made relative to the window's client area.
      auto cursor = call.app.backend().cursor_position();
      auto origin = native_window->inner_position();
      // Turns screen pixels into window units: a pointer at 500, 400 with the client area at 200,
      // 100 and a scale of 2 gives 150, 150. If either place is unknown or the scale is not
      // positive, `where` keeps its initial value.
      if (cursor && origin && scale > 0) {
        where = {(cursor->x - origin->x) / scale, (cursor->y - origin->y) / scale};
      }
    }
    VELMO_ARG(native, native_of(call, menu));
    if (auto shown = native->popup(*native_window, where); !shown) {
      return std::unexpected("menu error: " + shown.error().message);
    }
    return nullptr;
  };
  map["set_as_window_menu"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(rid, ipc::required_arg<ResourceId>(call, "rid", decode_resource_id));
    VELMO_ARG(menu, lookup(call, rid, Kind::menu));
    VELMO_ARG(window, named_window(call));
    platform::Window* native_window = call.app.native_window(window);
    if (native_window == nullptr) return std::unexpected("the window is gone");
    VELMO_ARG(native, native_of(call, menu));
    // The index is updated only after the window has taken the bar, so on an error the earlier
    // menu stays recorded.
    if (auto set = native_window->set_menu_bar(native); !set) {
      return std::unexpected("menu error: " + set.error().message);
    }
    auto index = menu_index(call.app);
    std::lock_guard lock(index->mutex);
    auto& slot = index->menus.window_menus[window.label()];
    // The slot is weak, so recording a menu does not keep it alive. The old pointer comes back
    // from the exchange, and lock() gives null if that menu is gone or the window had none.
    auto before = std::exchange(slot, menu).lock();
    return previous(call, before);
  };
  map["set_as_app_menu"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(rid, ipc::required_arg<ResourceId>(call, "rid", decode_resource_id));
    VELMO_ARG(menu, lookup(call, rid, Kind::menu));
    VELMO_ARG(native, native_of(call, menu));
    // No system-wide menu here: every window shows the application's menu as its bar.
    for (const auto& window : call.app.windows()) {
      platform::Window* native_window = call.app.native_window(window);
      // A window without a native one is skipped, where set_as_window_menu would answer with an
      // error.
      if (native_window == nullptr) continue;
      if (auto set = native_window->set_menu_bar(native); !set) {
        return std::unexpected("menu error: " + set.error().message);
      }
    }
    auto index = menu_index(call.app);
    std::lock_guard lock(index->mutex);
    // Reached only when no window refused the bar; after an error app_menu still names the earlier
    // menu.
    auto before = std::exchange(index->menus.app_menu, menu).lock();
    return previous(call, before);
  };
  for (std::string_view name : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    // `name` is a view of a string literal, so the captured copy stays valid after the loop ends.
    map[std::string(name)] = [name](const ipc::Invocation&) -> Answer {
      return std::unexpected(std::string(name) + " is unsupported on this platform");
    };
  }
  map["text"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, texted));
    return item->text;
  };
  map["set_text"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, texted));
    VELMO_ARG(text, ipc::required_arg<std::string>(call, "text", ipc::decode_string));
    // The model changes first and the native menus follow. If that second step fails, the answer
    // is an error but the item keeps its new text; the other setters work the same way.
    item->text = std::move(text);
    return synced(call);
  };
  map["is_enabled"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, switchable));
    return item->enabled;
  };
  map["set_enabled"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, switchable));
    VELMO_ARG(enabled, ipc::required_arg<bool>(call, "enabled", ipc::decode_bool));
    item->enabled = enabled;
    return synced(call);
  };
  map["set_accelerator"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, accelerated));
    VELMO_ARG(accelerator, ipc::optional_arg<std::string>(call, "accelerator", ipc::decode_string));
    std::optional<platform::Accelerator> parsed;
    // An accelerator that is left out or empty clears the current one. One that does not parse
    // returns before the item is touched, so the old one stays.
    if (accelerator && !accelerator->empty()) {
      auto read = parse_accelerator(*accelerator);
      if (!read) {
        return std::unexpected(
            ipc::invalid_args_text("accelerator", call.command, read.error().message));
      }
      parsed = *read;
    }
    item->accelerator = parsed;
    return synced(call);
  };
  map["is_checked"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, checkable));
    return item->checked;
  };
  map["set_checked"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, checkable));
    VELMO_ARG(checked, ipc::required_arg<bool>(call, "checked", ipc::decode_bool));
    // Here the model leads and synced() carries the mark to the native menus. When the user picks
    // the item it is the other way round: the native mark flips and chosen() updates the model.
    item->checked = checked;
    return synced(call);
  };
  map["set_icon"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(item, target(call, iconed));
    const nlohmann::json icon =
        call.args.is_object() && call.args.contains("icon") ? call.args["icon"] : nullptr;
    auto image = decode_icon(call.app.resources(), icon);
    if (!image) return std::unexpected(ipc::invalid_args_text("icon", call.command, image.error()));
    item->icon = std::move(*image);
    return synced(call);
  };
  return map;
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_menu_commands(MenuFacts facts) {
  auto shared = std::make_shared<const MenuFacts>(std::move(facts));
  CommandMap map = menu_commands(shared);
  // An `icon` can arrive through `new`, `append`, `prepend` and `insert` as well as `set_icon`,
  // since entries may be nested; every command gets the hook.
  for (auto& entry : map) entry.second.before = icon_file_reading();
  // The handlers change Item fields without holding index->mutex, which covers the index only, so
  // they must not run side by side; the table is made with ThreadRule::loop.
  return std::make_shared<CommandTable>(std::string(menu_group), std::move(map), ThreadRule::loop);
}

// Empty in three cases: the rid is unknown, its item has been released, or the item is not an
// About item. The metadata is returned as a copy, so the caller needs neither the lock nor the
// item afterwards.
std::optional<AboutMetadata> about_metadata(const AppHandle& app, ResourceId rid) {
  auto index = menu_index(app);
  std::lock_guard lock(index->mutex);
  auto found = index->menus.by_rid.find(rid);
  if (found == index->menus.by_rid.end()) return std::nullopt;
  auto item = found->second.lock();
  if (!item) return std::nullopt;
  return item->about;
}

std::expected<std::shared_ptr<platform::Menu>, std::string> native_menu_for(
    const ipc::Invocation& call, const nlohmann::json& reference) {
  auto item = decode_reference(call, reference);
  if (!item) return std::unexpected(std::move(item.error()));
  // Tested before native_of(), which would otherwise make a native menu for an item that holds no
  // children.
  if (!is_container((*item)->kind)) {
    return std::unexpected("a " + std::string(kind_name((*item)->kind)) + " is not a menu");
  }
  return native_of(call, *item);
}

std::shared_ptr<ipc::Channel> page_channel(const ipc::Invocation& call, std::uint64_t id) {
  return ipc::page_channel(call.app, call.webview, id);
}

}  // namespace velmo::commands
