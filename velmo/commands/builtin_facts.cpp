#include "velmo/commands/builtin_facts.h"

#include <system_error>

namespace velmo::commands {

BuiltinFacts builtin_facts(const Context& context,
                           std::optional<std::filesystem::path> executable) {
  BuiltinFacts facts;
  facts.version = context.version;
  facts.name = context.package_name;
  facts.identifier = context.identifier;
  // Not shipped as a system package: the build has no package kind to report.
  facts.bundle_type = std::nullopt;
  facts.publisher = context.publisher;
  facts.copyright_notice = context.copyright_notice;
  facts.folders = folder_facts(context.app_folders, std::move(executable));
  for (const WindowConfig& config : context.windows) {
    const platform::WindowOptions& window = config.window;
    facts.windows.push_back(WindowTraits{
        .label = window.label,
        .title = window.title,
        .size = window.size,
        .resizable = window.resizable,
        .maximizable = config.maximizable,
        .minimizable = config.minimizable,
        .closable = config.closable,
        .decorations = window.decorations,
        .always_on_top = config.always_on_top,
        .fullscreen = config.fullscreen,
        .focusable = config.focusable,
    });
  }
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  if (!error) facts.working_directory = cwd;
  return facts;
}

}  // namespace velmo::commands
