#pragma once

#include <memory>

#include "velmo/platform/backend.h"

namespace velmo::platform {

// The Linux backend: GTK 3 windows with WebKitGTK web views on the GLib main loop.
std::unique_ptr<Backend> make_gtk_backend();

}  // namespace velmo::platform
