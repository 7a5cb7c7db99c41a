#include "config/grant_table.h"

#include <array>
#include <string_view>
#include <utility>

#include "config/origin_patterns.h"
#include "config/sorted_map.h"

namespace orvanel::config {
namespace {

using velmo::ipc::CapabilityGrant;
using velmo::ipc::GrantOrigin;
using velmo::ipc::GrantTable;
using velmo::ipc::OwnOrigin;

struct PluginCommands {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// The commands the default permission sets allow, by plug-in; both levels in byte order, so the
// keys come out ascending.
const std::array<PluginCommands, 11> kGranted = {{
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "velmo_version", "version"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "remove_listener",
      "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"}},
}};

CapabilityGrant main_window_grant(const velmo::ipc::WindowLabelPattern& window,
                                  GrantOrigin origin) {
  CapabilityGrant grant{
      .scope_key = std::nullopt, .windows = {}, .webviews = {}, .origin = std::move(origin)};
  grant.windows.push_back(window);
  return grant;
}

}  // namespace

std::optional<std::vector<CapabilityGrant>> grant_table_insert(
    GrantTable& table, std::string key, std::vector<CapabilityGrant> grants) {
  return insert_replacing(table, std::move(key), std::move(grants));
}

velmo::Result<GrantTable> build_allowed_table() {
  // Every key names the same two patterns. Each is parsed once; the grants share the compiled
  // origin pattern and copy the small window glob, so the build compiles nothing per key.
  auto window = parse_main_window_pattern();
  if (!window) return std::unexpected(std::move(window.error()));
  velmo::ipc::OriginPatternInterner origins;

  GrantTable table;
  constexpr std::string_view prefix = "plugin:";
  for (const PluginCommands& entry : kGranted) {
    for (const std::string_view command : entry.commands) {
      std::string key;
      key.reserve(prefix.size() + entry.plugin.size() + 1 + command.size());
      key.append(prefix).append(entry.plugin).append("|").append(command);

      auto crm = origins.intern(crm_root_address());
      if (!crm) return std::unexpected(std::move(crm.error()));
      std::vector<CapabilityGrant> grants;
      grants.reserve(2);
      grants.push_back(main_window_grant(*window, OwnOrigin{}));
      grants.push_back(main_window_grant(*window, std::move(*crm)));

      // The keys are distinct, so nothing is ever displaced here.
      (void)grant_table_insert(table, std::move(key), std::move(grants));
    }
  }
  return table;
}

}  // namespace orvanel::config
