#pragma once

#include <memory>

#include "velmo/commands/builtin_facts.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// "app": the package's identity and app-level listeners.
std::shared_ptr<ipc::CommandGroup> make_app_commands(std::shared_ptr<const BuiltinFacts> facts);

}  // namespace velmo::commands
