#pragma once

#include <memory>

#include "velmo/ipc/command.h"

namespace velmo::commands {

// "image": RGBA images held as resources of the application; PNG is the file format read.
std::shared_ptr<ipc::CommandGroup> make_image_commands();

}  // namespace velmo::commands
