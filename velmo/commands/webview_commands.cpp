#include "velmo/commands/webview_commands.h"

#include <cmath>

#include "velmo/commands/command_table.h"
#include "velmo/commands/window_lookup.h"

namespace velmo::commands {
namespace {

using nlohmann::json;

std::expected<WebViewHandle, std::string> target(const ipc::Invocation& call) {
  auto label = ipc::optional_arg<std::string>(call, "label", ipc::decode_string);
  if (!label) return std::unexpected(std::move(label.error()));
  if (!*label) return call.webview;
  auto found = call.app.webview(**label);
  if (!found) return std::unexpected(std::string("webview not found"));
  return *found;
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_webview_commands(
    std::shared_ptr<const BuiltinFacts> facts) {
  CommandMap map;
  map["get_all_webviews"] = [](const ipc::Invocation& call) -> Answer {
    json list = json::array();
    for (const auto& webview : call.app.webviews()) {
      list.push_back({{"label", webview.label()}, {"windowLabel", webview.window().label()}});
    }
    return list;
  };
  // Every web view fills its window, so it sits at the window's origin with its size.
  map["webview_position"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(webview, target(call));
    (void)webview;
    return json{{"x", 0}, {"y", 0}};
  };
  map["webview_size"] = [facts](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(webview, target(call));
    const WindowHandle window = webview.window();
    const platform::Window* native = call.app.native_window(window);
    platform::PhysicalSize size;
    if (native != nullptr) {
      size = native->inner_size();
    } else {
      const auto traits = traits_of(*facts, window.label());
      size = {static_cast<std::uint32_t>(std::lround(traits.size.width)),
              static_cast<std::uint32_t>(std::lround(traits.size.height))};
    }
    return json{{"width", size.width}, {"height", size.height}};
  };
  // The engine's inspector is not offered by the backend; the toggle has nothing to act on.
  map["internal_toggle_devtools"] = [](const ipc::Invocation&) -> Answer { return nullptr; };
  return std::make_shared<CommandTable>("webview", std::move(map), ThreadRule::loop);
}

}  // namespace velmo::commands
