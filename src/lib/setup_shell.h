#pragma once

#include <span>
#include <string>

#include "velmo/core/app.h"
#include "velmo/core/menu.h"

namespace orvanel {

// The set-up hook, run once on the loop thread after the window "main" exists: the tray icon
// "main-tray" with its menu and handlers, then the window hidden under "--minimized".
velmo::Result<void> setup_shell(velmo::App& app);
// The same with the process arguments given, program path first.
velmo::Result<void> setup_shell_with_arguments(velmo::App& app,
                                               std::span<const std::string> arguments);

// An enabled menu item without accelerator, made on the loop thread. Any thread.
velmo::Result<velmo::MenuItem> create_menu_item(const velmo::AppHandle& app, std::string id,
                                                std::string text);

}  // namespace orvanel
