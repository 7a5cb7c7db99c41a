#pragma once

#include <memory>

#include "velmo/platform/backend.h"

namespace velmo::platform {

// The backend of the system this build was made for; each backend's folder defines it.
std::unique_ptr<Backend> make_native_backend();

}  // namespace velmo::platform
