#pragma once

// What the predefined items do when chosen. Internal to the menu commands.

#include "velmo/commands/menu_items.h"
#include "velmo/core/handles.h"

namespace velmo::commands::menu_detail {

// The window a predefined item chosen in `root` acts on: the window whose bar shows `root`;
// for the application menu the one in front; for popups and tray menus the window "main".
std::optional<WindowHandle> role_window(const AppHandle& app, const Item& root);

// Loop thread. Carries out the predefined `item`, chosen in the menu `root`.
void run_role(const AppHandle& app, const Item& root, const Item& item);

// The About dialog's contents for `about`; the application's product name stands in for a
// missing name.
platform::AboutInfo about_info(const AppHandle& app, const AboutMetadata& about);

}  // namespace velmo::commands::menu_detail
