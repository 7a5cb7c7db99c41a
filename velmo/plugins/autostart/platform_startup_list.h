#pragma once

#include <memory>
#include <string>

#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart {

// This system's start-up lists, as the running process finds them. `icon` names the program's
// icon where the lists show one.
std::unique_ptr<StartupList> make_platform_startup_list(std::string icon);

}  // namespace velmo::plugins::autostart
