#pragma once

#include <memory>

#include "velmo/commands/builtin_facts.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// "window": the queries a page may make of a window. Read on the loop thread.
std::shared_ptr<ipc::CommandGroup> make_window_commands(std::shared_ptr<const BuiltinFacts> facts);

}  // namespace velmo::commands
