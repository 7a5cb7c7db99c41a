#pragma once

#include <optional>

#include "velmo/core/handles.h"

namespace orvanel {

// The window "main" with its web view, or nothing: the label must match byte for byte and the
// window must host no web view of another label.
std::optional<velmo::WindowWithView> get_main_window(const velmo::AppHandle& app);

// Show, unminimize, then set focus on the window "main", each result ignored; in this order
// because set focus acts only on a visible, unminimised window. Nothing without the window.
void raise_main_window(const velmo::AppHandle& app);

}  // namespace orvanel
