#include "velmo/plugins/autostart/facility.h"

#include <utility>

#include "velmo/core/app.h"
#include "velmo/plugins/autostart/platform_startup_list.h"
#include "velmo/plugins/autostart/rules/page_commands.h"

namespace velmo::plugins::autostart {
namespace {

// Filled by the set-up step, which the build runs before any page exists; the commands only
// read it, from whichever thread runs them.
struct FacilityState {
  Entry entry;
  AutostartSettings settings;
  std::unique_ptr<StartupList> list;
};

}  // namespace

PluginParts autostart_facility(FacilityOptions options) {
  auto state = std::make_shared<FacilityState>();
  auto setup = [state, options = std::move(options)](App& app) -> Result<void> {
    const Context& context = app.context();
    if (!context.executable_path) return std::unexpected(context.executable_path.error());
    AutostartSettings& settings = state->settings;
    settings.entry_name = options.entry_name.value_or(context.package_name);
    settings.program_path = context.executable_path->string();
    settings.launch_arguments = options.launch_arguments;
    settings.placement = Placement::dynamic;
    state->entry = Entry{.name = settings.entry_name,
                         .program = settings.program_path,
                         .arguments = settings.launch_arguments};
    // Desktop files name their icon by the application's identifier.
    state->list = options.startup_list ? options.startup_list(context)
                                       : make_platform_startup_list(context.identifier);
    return {};
  };
  auto commands = [state](const AppHandle&, const PluginCommand& command,
                          PluginReply& reply) -> bool {
    if (!state->list) return false;
    auto answer = run_command(*state->list, state->entry, command.command);
    if (!answer) return false;
    reply(std::move(*answer));
    return true;
  };
  return PluginParts{
      .name = std::string(facility_name),
      .commands = std::move(commands),
      // The script that gives pages their "autostart" part comes with the context's page
      // scripts; carrying it here as well would define the part twice.
      .page_script = {},
      .setup = std::move(setup),
      .on_event = {},
      // Each reads and writes files or the registry: a task on the application's workers, so
      // the loop never waits for a disk.
      .asynchronous_commands = {std::begin(command_names), std::end(command_names)},
  };
}

}  // namespace velmo::plugins::autostart
