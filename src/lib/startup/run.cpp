#include "src/lib/startup/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "config/app_context_builder.h"
#include "src/lib/compositing_choice.h"
#include "src/lib/setup_shell.h"
#include "src/lib/startup/facilities.h"
#include "src/lib/startup/framework_context.h"
#include "src/lib/window_events.h"
#include "velmo/commands/register_builtin_commands.h"
#include "velmo/core/builder.h"
#include "velmo/core/startup_thread.h"
#include "velmo/diag/fatal.h"
#include "velmo/diag/startup_marks.h"
#include "velmo/ipc/bridge.h"
#include "velmo/platform/native_backend.h"
#include "velmo/platform/process_arguments.h"

namespace orvanel {
namespace {

config::AppContext build_context_on_startup_thread() {
  // Nothing is embedded for the page: it comes from the CRM site.
  return velmo::build_on_startup_thread<config::AppContext>([] {
    config::AppContext context;
    config::build_app_context_entry(context, config::AssetTable{});
    return context;
  });
}

// The bridge admits page calls by the context's grants; framework_context keeps the context
// alive as the framework context's application record. The executable's path places the
// resource folder.
void install_command_bridge(velmo::Builder& builder, const velmo::Context& framework) {
  std::optional<std::filesystem::path> executable;
  if (framework.executable_path) executable = *framework.executable_path;
  auto owned = std::static_pointer_cast<const config::AppContext>(framework.application);
  std::shared_ptr<const velmo::ipc::AccessAuthority> authority(owned, &owned->access_authority);
  auto commands = std::make_shared<velmo::ipc::CommandRegistry>();
  velmo::commands::register_builtin_commands(
      *commands, velmo::commands::builtin_facts(framework, std::move(executable)));
  auto settings = velmo::ipc::default_bridge_settings(builder, framework, std::move(authority));
  settings.commands = std::move(commands);
  builder.page_bridge(std::make_shared<velmo::ipc::Bridge>(std::move(settings)));
}

// A value the user set but we cannot read is said on stderr, not fatal: the client still starts.
velmo::CompositingRequest requested_compositing() {
  const char* variable = std::getenv(compositing_variable.data());
  auto choice = compositing_choice(
      velmo::platform::process_arguments(),
      variable != nullptr ? std::optional<std::string_view>(variable) : std::nullopt);
  for (const std::string& complaint : choice.complaints) {
    std::fprintf(stderr, "orvanel: %s\n", complaint.c_str());
  }
  return choice.request;
}

}  // namespace

void program_entry() {
  run();
}

void run() {
  auto backend = velmo::platform::make_native_backend();
  // Without it the resource folder is unknown; the path queries say so when asked, and the
  // autostart facility fails the build.
  velmo::Result<std::filesystem::path> executable_path = backend->executable_path();
  // The bridge key is drawn first, inside Builder::create.
  auto builder = velmo::Builder::create(std::move(backend));
  if (!builder)
    velmo::fatal("cannot make the application builder: " + velmo::diagnostic_text(builder.error()));

  register_facilities(*builder);
  builder->setup(setup_shell);
  builder->on_window_event(on_window_event);
  velmo::startup_mark("builder");

  config::AppContext context = build_context_on_startup_thread();
  velmo::startup_mark("context");

  velmo::Context framework = framework_context(std::move(context));
  framework.executable_path = std::move(executable_path);
  framework.compositing = requested_compositing();
  install_command_bridge(*builder, framework);
  auto app = std::move(*builder).build(std::move(framework));
  if (!app)
    velmo::fatal(std::string(building_failure_text) + ": " + velmo::diagnostic_text(app.error()));
  velmo::startup_mark("app built");

  velmo::run_app(std::move(*app));
}

}  // namespace orvanel
