#pragma once

#include <string>

#include "velmo/core/handles.h"

namespace orvanel {

// "show" raises the window "main", "quit" ends the program with exit code 0; any other id,
// from whatever menu, is ignored. Ids match byte for byte.
void on_menu_event(const velmo::AppHandle& app, std::string item_id);

}  // namespace orvanel
