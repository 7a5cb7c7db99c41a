#include "velmo/commands/window_commands.h"

#include <algorithm>
#include <cmath>

#include "velmo/commands/command_table.h"
#include "velmo/commands/window_lookup.h"

namespace velmo::commands {
namespace {

using nlohmann::json;

// One window as the queries see it: the native when reachable, else the core's record.
struct Target {
  WindowHandle handle;
  platform::Window* native = nullptr;
  WindowTraits traits;
};

std::expected<Target, std::string> target(const ipc::Invocation& call, const BuiltinFacts& facts) {
  auto label = ipc::optional_arg<std::string>(call, "label", ipc::decode_string);
  if (!label) return std::unexpected(std::move(label.error()));
  std::optional<WindowHandle> window = call.window;
  if (*label) window = find_window(call.app, **label);
  if (!window) return std::unexpected(std::string("window not found"));
  platform::Window* native = call.app.native_window(*window);
  WindowTraits traits = traits_of(facts, window->label());
  return Target{std::move(*window), native, std::move(traits)};
}

platform::PhysicalSize inner_size(const Target& t) {
  if (t.native) return t.native->inner_size();
  return {static_cast<std::uint32_t>(std::lround(t.traits.size.width)),
          static_cast<std::uint32_t>(std::lround(t.traits.size.height))};
}

json size_json(platform::PhysicalSize size) {
  return json{{"width", size.width}, {"height", size.height}};
}

json position_json(platform::PhysicalPosition position) {
  return json{{"x", position.x}, {"y", position.y}};
}

json monitor_json(const platform::MonitorInfo& monitor) {
  return json{
      {"name", monitor.name ? json(*monitor.name) : json(nullptr)},
      {"scaleFactor", monitor.scale_factor},
      {"position", position_json(monitor.position)},
      {"size", size_json(monitor.size)},
      {"workArea",
       {{"position", position_json(monitor.work_area_position)},
        {"size", size_json(monitor.work_area_size)}}},
  };
}

json optional_monitor_json(const std::optional<platform::MonitorInfo>& monitor) {
  return monitor ? monitor_json(*monitor) : json(nullptr);
}

// The one flagged primary; a system that flags none leads with it.
std::optional<platform::MonitorInfo> primary_of(const std::vector<platform::MonitorInfo>& all) {
  if (all.empty()) return std::nullopt;
  auto found = std::ranges::find(all, true, &platform::MonitorInfo::primary);
  return found != all.end() ? *found : all.front();
}

bool contains(const platform::MonitorInfo& monitor, double x, double y) {
  const double left = monitor.position.x;
  const double top = monitor.position.y;
  return x >= left && y >= top && x < left + monitor.size.width && y < top + monitor.size.height;
}

using Query = std::function<Answer(const Target&, const ipc::Invocation&)>;

CommandHandler query(std::shared_ptr<const BuiltinFacts> facts, Query body) {
  return [facts = std::move(facts), body = std::move(body)](const ipc::Invocation& call) -> Answer {
    auto found = target(call, *facts);
    if (!found) return std::unexpected(std::move(found.error()));
    return body(*found, call);
  };
}

Answer unsupported(std::string what) {
  return std::unexpected(what + " is not available on this platform");
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_window_commands(std::shared_ptr<const BuiltinFacts> facts) {
  CommandMap map;
  auto add = [&](const char* name, Query body) { map[name] = query(facts, std::move(body)); };
  auto flag = [&](const char* name, bool WindowTraits::*member) {
    add(name,
        [member](const Target& t, const ipc::Invocation&) -> Answer { return t.traits.*member; });
  };

  add("title", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->title() : t.traits.title;
  });
  add("inner_size",
      [](const Target& t, const ipc::Invocation&) -> Answer { return size_json(inner_size(t)); });
  add("outer_size", [](const Target& t, const ipc::Invocation&) -> Answer {
    return size_json(t.native ? t.native->outer_size() : inner_size(t));
  });
  add("inner_position", [](const Target& t, const ipc::Invocation&) -> Answer {
    auto position = t.native ? t.native->inner_position() : std::nullopt;
    if (!position) return unsupported("the window position");
    return position_json(*position);
  });
  add("outer_position", [](const Target& t, const ipc::Invocation&) -> Answer {
    auto position = t.native ? t.native->outer_position() : std::nullopt;
    if (!position) return unsupported("the window position");
    return position_json(*position);
  });
  add("scale_factor", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->scale_factor() : 1.0;
  });
  add("is_visible", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->is_visible() : t.handle.state().visible;
  });
  add("is_minimized", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->is_minimized() : t.handle.state().minimized;
  });
  add("is_maximized", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->is_maximized() : t.handle.state().maximized;
  });
  add("is_focused", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native != nullptr && t.native->is_foreground();
  });
  add("is_fullscreen", [](const Target& t, const ipc::Invocation&) -> Answer {
    return t.native ? t.native->is_fullscreen() : t.traits.fullscreen;
  });
  // Nothing the page may call changes these after the window is made.
  flag("is_decorated", &WindowTraits::decorations);
  flag("is_resizable", &WindowTraits::resizable);
  flag("is_minimizable", &WindowTraits::minimizable);
  flag("is_closable", &WindowTraits::closable);
  flag("is_always_on_top", &WindowTraits::always_on_top);
  add("is_maximizable", [](const Target& t, const ipc::Invocation&) -> Answer {
    // A window that cannot be resized cannot be maximised either.
    return t.traits.maximizable && t.traits.resizable;
  });
  add("is_enabled", [](const Target&, const ipc::Invocation&) -> Answer { return true; });
  add("theme", [](const Target& t, const ipc::Invocation&) -> Answer {
    auto theme = t.native ? t.native->theme() : std::nullopt;
    if (!theme) return nullptr;
    return *theme == platform::Theme::dark ? "dark" : "light";
  });
  add("activity_name", [](const Target&, const ipc::Invocation&) -> Answer { return nullptr; });
  add("scene_identifier", [](const Target&, const ipc::Invocation&) -> Answer { return nullptr; });
  add("current_monitor", [](const Target& t, const ipc::Invocation&) -> Answer {
    return optional_monitor_json(t.native ? t.native->current_monitor() : std::nullopt);
  });
  add("primary_monitor", [](const Target&, const ipc::Invocation& call) -> Answer {
    return optional_monitor_json(primary_of(call.app.backend().monitors()));
  });
  add("available_monitors", [](const Target&, const ipc::Invocation& call) -> Answer {
    json list = json::array();
    for (const auto& monitor : call.app.backend().monitors()) list.push_back(monitor_json(monitor));
    return list;
  });
  add("monitor_from_point", [](const Target&, const ipc::Invocation& call) -> Answer {
    VELMO_ARG(x, ipc::required_arg<double>(call, "x", ipc::decode_number));
    VELMO_ARG(y, ipc::required_arg<double>(call, "y", ipc::decode_number));
    for (const auto& monitor : call.app.backend().monitors()) {
      if (contains(monitor, x, y)) return monitor_json(monitor);
    }
    return nullptr;
  });
  add("cursor_position", [](const Target&, const ipc::Invocation& call) -> Answer {
    auto position = call.app.backend().cursor_position();
    if (!position) return unsupported("the cursor position");
    return position_json(*position);
  });
  // The title bar's double click: a window that may not be maximised stays as it is.
  add("internal_toggle_maximize", [](const Target& t, const ipc::Invocation&) -> Answer {
    if (!t.traits.maximizable || !t.traits.resizable) return nullptr;
    if (t.native == nullptr) return unsupported("maximising a window");
    if (auto done = t.native->toggle_maximize(); !done) {
      return std::unexpected(std::move(done.error().message));
    }
    return nullptr;
  });
  map["get_all_windows"] = [](const ipc::Invocation& call) -> Answer {
    json labels = json::array();
    for (const auto& window : call.app.windows()) labels.push_back(window.label());
    return labels;
  };
  return std::make_shared<CommandTable>("window", std::move(map), ThreadRule::loop);
}

}  // namespace velmo::commands
