#include "velmo/commands/register_builtin_commands.h"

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

MenuFacts menu_facts(const BuiltinFacts& facts) {
  return {facts.name, facts.version, facts.publisher, facts.copyright_notice};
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
