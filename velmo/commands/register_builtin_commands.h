#pragma once

#include "velmo/commands/builtin_facts.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// Adds the groups app, image, path, resources, webview and window to `registry`.
void register_builtin_commands(ipc::CommandRegistry& registry, BuiltinFacts facts);

}  // namespace velmo::commands
