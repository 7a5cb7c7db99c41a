#pragma once

#include <optional>

#include "config/icon_image.h"

namespace orvanel::config {

// The product icon from the executable's icon group 32512 at the system's large-icon size;
// absent when any step fails, which is never reported.
std::optional<IconImage> load_resource_window_icon();

}  // namespace orvanel::config
