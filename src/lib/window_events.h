#pragma once

#include "velmo/core/events.h"
#include "velmo/core/handles.h"

namespace orvanel {

// Closing any window hides it and keeps the process in the tray; other events pass.
void on_window_event(const velmo::WindowHandle& window, const velmo::WindowEvent& event);

}  // namespace orvanel
