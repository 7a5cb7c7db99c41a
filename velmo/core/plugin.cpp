#include "velmo/core/plugin.h"

namespace velmo {

Result<Plugin> Plugin::create(PluginParts parts) {
  for (std::string_view reserved : reserved_plugin_names) {
    if (parts.name == reserved) {
      return fail(ErrorKind::plugin,
                  "plugin name `" + parts.name + "` is reserved by the framework");
    }
  }
  return Plugin(std::move(parts));
}

Result<void> Plugin::set_up(App& app) const {
  if (!parts_.setup) return {};
  return parts_.setup(app);
}

bool Plugin::handle_command(const AppHandle& app, const PluginCommand& command,
                            PluginReply& reply) const {
  if (!parts_.commands) return false;
  return parts_.commands(app, command, reply);
}

bool Plugin::is_asynchronous(std::string_view command) const {
  return parts_.asynchronous_commands.contains(command);
}

void Plugin::notify(const AppHandle& app, const RunEvent& event) const {
  if (parts_.on_event) parts_.on_event(app, event);
}

}  // namespace velmo
