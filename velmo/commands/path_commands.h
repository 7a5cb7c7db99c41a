#pragma once

#include <memory>

#include "velmo/commands/builtin_facts.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// "path": the numbered base folders and POSIX path arithmetic.
std::shared_ptr<ipc::CommandGroup> make_path_commands(std::shared_ptr<const BuiltinFacts> facts);

}  // namespace velmo::commands
