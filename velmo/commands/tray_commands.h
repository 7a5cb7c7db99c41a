#pragma once

#include <memory>

#include "velmo/ipc/command.h"

namespace velmo::commands {

// "tray": tray icons the page makes and changes; their mouse events reach the page's channel.
std::shared_ptr<ipc::CommandGroup> make_tray_commands();

}  // namespace velmo::commands
