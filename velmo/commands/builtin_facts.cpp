#include "velmo/commands/builtin_facts.h"

#include <system_error>

namespace velmo::commands {

BuiltinFacts builtin_facts(const orvanel::config::AppContext& context,
                           std::optional<std::filesystem::path> executable) {
  const auto& config = context.config;
  BuiltinFacts facts;
  facts.version = context.package_info.version.to_string();
  facts.name = context.package_info.name;
  facts.identifier = config.identifier;
  // Not shipped as a system package: the build has no package kind to report.
  facts.bundle_type = std::nullopt;
  facts.folders = system_folders_from_environment(
      orvanel::config::app_folders(config.identifier, config.app.directory_overrides,
                                   orvanel::config::user_base_folders_from_environment()),
      std::move(executable));
  for (const auto& definition : config.app.windows) {
    facts.windows.push_back(WindowTraits{
        .label = definition.label,
        .title = definition.title,
        .size = {definition.width, definition.height},
        .resizable = definition.resizable,
        .maximizable = definition.maximizable,
        .minimizable = definition.minimizable,
        .closable = definition.closable,
        .decorations = definition.decorations,
        .always_on_top = definition.alwaysOnTop,
        .fullscreen = definition.fullscreen,
        .focusable = definition.focusable,
    });
  }
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  if (!error) facts.working_directory = cwd;
  return facts;
}

}  // namespace velmo::commands
