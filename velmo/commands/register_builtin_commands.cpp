#include "velmo/commands/register_builtin_commands.h"

#include "config/bundle_settings.h"
#include "velmo/commands/app_commands.h"
#include "velmo/commands/image_commands.h"
#include "velmo/commands/menu_commands.h"
#include "velmo/commands/path_commands.h"
#include "velmo/commands/resources_commands.h"
#include "velmo/commands/tray_commands.h"
#include "velmo/commands/webview_commands.h"
#include "velmo/commands/window_commands.h"

namespace velmo::commands {
namespace {

// The About entry's authors and copyright come from the packaging settings.
MenuFacts menu_facts(const BuiltinFacts& facts) {
  const auto bundle = orvanel::config::program_bundle_settings();
  return {facts.name, facts.version, bundle.publisher, bundle.copyright_notice};
}

}  // namespace

void register_builtin_commands(ipc::CommandRegistry& registry, BuiltinFacts facts) {
  auto shared = std::make_shared<const BuiltinFacts>(std::move(facts));
  registry.add(make_app_commands(shared));
  registry.add(make_image_commands());
  registry.add(make_menu_commands(menu_facts(*shared)));
  registry.add(make_path_commands(shared));
  registry.add(make_resources_commands());
  registry.add(make_tray_commands());
  registry.add(make_webview_commands(shared));
  registry.add(make_window_commands(shared));
}

}  // namespace velmo::commands
