#include "velmo/commands/tray_commands.h"

#include <map>
#include <mutex>

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/commands/image_arguments.h"
#include "velmo/commands/image_store.h"
#include "velmo/commands/menu_commands.h"
#include "velmo/core/tray.h"
#include "velmo/ipc/channel.h"

namespace velmo::commands {
namespace {

// The icons pages made in one application (AppHandle::state), by rid and by id; closing the rid
// removes the icon. Icons the application made itself (the shell's own) are not in it, so no
// page finds or changes them.
struct TrayIndex {
  std::mutex mutex;
  std::map<ResourceId, std::string> ids;
  std::map<std::string, ResourceId, std::less<>> rids;
};

class TrayResource final : public Resource {
 public:
  TrayResource(AppHandle app, std::string id)
      : app_(std::move(app)), id_(std::move(id)), index_(app_.state<TrayIndex>()) {}
  ~TrayResource() override {
    {
      std::lock_guard lock(index_->mutex);
      index_->ids.erase(rid);
      if (auto found = index_->rids.find(id_); found != index_->rids.end() && found->second == rid)
        index_->rids.erase(found);
    }
    (void)remove_tray_icon(app_, id_);
  }

  ResourceId rid = 0;

 private:
  AppHandle app_;
  std::string id_;
  std::shared_ptr<TrayIndex> index_;
};

ResourceId hold(const AppHandle& app, const std::string& id) {
  auto index = app.state<TrayIndex>();
  auto resource = std::make_unique<TrayResource>(app, id);
  auto* raw = resource.get();
  std::lock_guard lock(index->mutex);
  const ResourceId rid = app.resources().add(std::move(resource), ResourceMaker::page);
  raw->rid = rid;
  index->ids[rid] = id;
  index->rids[id] = rid;
  return rid;
}

// The rid of the icon `id` when a page made it.
std::optional<ResourceId> page_made(const ipc::Invocation& call, const std::string& id) {
  auto index = call.app.state<TrayIndex>();
  std::lock_guard lock(index->mutex);
  auto found = index->rids.find(id);
  if (found == index->rids.end()) return std::nullopt;
  return found->second;
}

std::expected<TrayIcon, std::string> open_icon(const ipc::Invocation& call) {
  auto rid = ipc::required_arg<ResourceId>(call, "rid", decode_resource_id);
  if (!rid) return std::unexpected(std::move(rid.error()));
  std::string id;
  {
    auto index = call.app.state<TrayIndex>();
    std::lock_guard lock(index->mutex);
    auto found = index->ids.find(*rid);
    if (found != index->ids.end()) id = found->second;
  }
  std::optional<TrayIcon> icon;
  if (!id.empty()) icon = find_tray_icon(call.app, id);
  if (!icon) {
    return std::unexpected("resource id " + std::to_string(*rid) + " is not an open tray icon");
  }
  return *icon;
}

const nlohmann::json& raw_arg(const ipc::Invocation& call, std::string_view key) {
  static const nlohmann::json none;
  if (!call.args.is_object()) return none;
  auto found = call.args.find(key);
  return found == call.args.end() ? none : *found;
}

nlohmann::json event_json(const platform::TrayMouseEvent& event) {
  using EventKind = platform::TrayMouseEvent::Kind;
  static constexpr const char* kinds[] = {"Click", "DoubleClick", "Enter", "Move", "Leave"};
  static constexpr const char* buttons[] = {"Left", "Right", "Middle"};
  nlohmann::json out{
      {"type", kinds[static_cast<int>(event.kind)]},
      {"id", event.id},
      {"position", {{"x", event.x}, {"y", event.y}}},
      {"rect",
       {{"position", {{"Physical", {{"x", event.icon_origin.x}, {"y", event.icon_origin.y}}}}},
        {"size",
         {{"Physical", {{"width", event.icon_size.width}, {"height", event.icon_size.height}}}}}}},
  };
  if (event.kind == EventKind::click || event.kind == EventKind::double_click) {
    out["button"] = buttons[static_cast<int>(event.button)];
  }
  if (event.kind == EventKind::click) {
    out["buttonState"] = event.state == platform::ButtonState::up ? "Up" : "Down";
  }
  return out;
}

Answer changed(Result<void> done) {
  if (!done) return std::unexpected(done.error().message);
  return nullptr;
}

std::expected<std::string, std::string> optional_text(const nlohmann::json& options,
                                                      std::string_view key) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return std::string();
  auto text = ipc::decode_string(*found);
  if (!text) return std::unexpected("`" + std::string(key) + "`: " + text.error());
  return *text;
}

std::expected<std::optional<bool>, std::string> optional_flag(const nlohmann::json& options,
                                                              std::string_view key) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return std::optional<bool>{};
  auto flag = ipc::decode_bool(*found);
  if (!flag) return std::unexpected("`" + std::string(key) + "`: " + flag.error());
  return std::optional<bool>(*flag);
}

// The builder filled from the page's options; the error text is what follows the key.
std::expected<TrayIconBuilder, std::string> builder_from(const ipc::Invocation& call,
                                                         const nlohmann::json& options) {
  TrayIconBuilder builder;
  if (options.is_null()) return builder;
  if (!options.is_object())
    return std::unexpected(ipc::invalid_type_text(options, "tray icon options"));
  auto id = optional_text(options, "id");
  if (!id) return std::unexpected(std::move(id.error()));
  if (!id->empty()) {
    if (find_tray_icon(call.app, *id)) {
      return std::unexpected("a tray icon with the id `" + *id + "` exists already");
    }
    builder.id(std::move(*id));
  }
  for (std::string_view key : {"tooltip", "title"}) {
    auto text = optional_text(options, key);
    if (!text) return std::unexpected(std::move(text.error()));
    if (key == "tooltip")
      builder.tooltip(std::move(*text));
    else
      builder.title(std::move(*text));
  }
  if (auto icon = options.find("icon"); icon != options.end()) {
    auto image = decode_icon(call.app.resources(), *icon);
    if (!image) return std::unexpected("`icon`: " + image.error());
    if (*image) {
      if (auto set = builder.icon(std::move(**image)); !set)
        return std::unexpected(set.error().message);
    }
  }
  if (auto menu = options.find("menu"); menu != options.end() && !menu->is_null()) {
    auto native = native_menu_for(call, *menu);
    if (!native) return std::unexpected("`menu`: " + native.error());
    builder.native_menu(std::move(*native));
  }
  // Either spelling: the older one is still sent by pages written against it.
  for (std::string_view key : {"menuOnLeftClick", "showMenuOnLeftClick"}) {
    auto flag = optional_flag(options, key);
    if (!flag) return std::unexpected(std::move(flag.error()));
    if (*flag) builder.menu_on_left_click(**flag);
  }
  for (std::string_view key : {"iconAsTemplate"}) {
    auto flag = optional_flag(options, key);
    if (!flag) return std::unexpected(std::move(flag.error()));
  }
  auto temp = optional_text(options, "tempDirPath");
  if (!temp) return std::unexpected(std::move(temp.error()));
  return builder;
}

CommandMap tray_commands() {
  CommandMap map;
  map["new"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(handler, ipc::optional_arg<std::uint64_t>(call, "handler", ipc::decode_channel_ref));
    if (auto repeated = ipc::repeated_key_text(call, "options")) {
      return std::unexpected(ipc::invalid_args_text("options", call.command, *repeated));
    }
    auto builder = builder_from(call, raw_arg(call, "options"));
    if (!builder) {
      return std::unexpected(ipc::invalid_args_text("options", call.command, builder.error()));
    }
    if (handler) {
      if (auto channel = page_channel(call, *handler)) {
        builder->on_tray_icon_event([channel](const TrayIcon&, platform::TrayMouseEvent event) {
          (void)channel->send(event_json(event));
        });
      }
    }
    auto icon = std::move(*builder).build(call.app);
    if (!icon) return std::unexpected(icon.error().message);
    const ResourceId rid = hold(call.app, icon->id());
    return nlohmann::json::array({rid, icon->id()});
  };
  // An icon no page made answers as one that does not exist.
  map["get_by_id"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(id, ipc::required_arg<std::string>(call, "id", ipc::decode_string));
    auto rid = page_made(call, id);
    if (!rid || !find_tray_icon(call.app, id)) return nullptr;
    return *rid;
  };
  map["remove_by_id"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(id, ipc::required_arg<std::string>(call, "id", ipc::decode_string));
    if (page_made(call, id)) (void)remove_tray_icon(call.app, id);
    return nullptr;
  };
  map["set_icon"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    auto image = decode_icon(call.app.resources(), raw_arg(call, "icon"));
    if (!image) return std::unexpected(ipc::invalid_args_text("icon", call.command, image.error()));
    return changed(
        icon.update([&](platform::TrayIcon& native) { return native.set_icon(*image); }));
  };
  map["set_icon_with_as_template"] = map["set_icon"];
  map["set_menu"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    std::shared_ptr<platform::Menu> menu;
    if (const auto& reference = raw_arg(call, "menu"); !reference.is_null()) {
      auto native = native_menu_for(call, reference);
      if (!native)
        return std::unexpected(ipc::invalid_args_text("menu", call.command, native.error()));
      menu = std::move(*native);
    }
    return changed(icon.update([&](platform::TrayIcon& native) { return native.set_menu(menu); }));
  };
  map["set_tooltip"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(tooltip, ipc::optional_arg<std::string>(call, "tooltip", ipc::decode_string));
    const std::string text = tooltip ? *tooltip : std::string();
    return changed(
        icon.update([&](platform::TrayIcon& native) { return native.set_tooltip(text); }));
  };
  map["set_title"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(title, ipc::optional_arg<std::string>(call, "title", ipc::decode_string));
    const std::string text = title ? *title : std::string();
    return changed(icon.update([&](platform::TrayIcon& native) { return native.set_title(text); }));
  };
  map["set_visible"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(visible, ipc::required_arg<bool>(call, "visible", ipc::decode_bool));
    return changed(
        icon.update([&](platform::TrayIcon& native) { return native.set_visible(visible); }));
  };
  map["set_show_menu_on_left_click"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(on_left, ipc::required_arg<bool>(call, "onLeft", ipc::decode_bool));
    return changed(icon.update(
        [&](platform::TrayIcon& native) { return native.set_menu_on_left_click(on_left); }));
  };
  // The host here takes pixels over the bus, so no icon file is written anywhere.
  map["set_temp_dir_path"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(path, ipc::optional_arg<std::string>(call, "path", ipc::decode_string));
    (void)icon;
    (void)path;
    return nullptr;
  };
  // Template icons are a notion of another system's menu bar; the icon is shown as given.
  map["set_icon_as_template"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(icon, open_icon(call));
    VELMO_ARG(as_template, ipc::required_arg<bool>(call, "asTemplate", ipc::decode_bool));
    (void)icon;
    (void)as_template;
    return nullptr;
  };
  return map;
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_tray_commands() {
  CommandMap map = tray_commands();
  for (auto& entry : map) entry.second.before = icon_file_reading();
  return std::make_shared<CommandTable>("tray", std::move(map), ThreadRule::loop);
}

}  // namespace velmo::commands
