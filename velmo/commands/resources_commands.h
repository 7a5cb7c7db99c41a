#pragma once

#include <memory>

#include "velmo/ipc/command.h"

namespace velmo::commands {

// "resources": the page releases what it holds by id.
std::shared_ptr<ipc::CommandGroup> make_resources_commands();

}  // namespace velmo::commands
