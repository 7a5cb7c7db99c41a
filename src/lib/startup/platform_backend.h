#pragma once

#include <memory>

#include "velmo/platform/backend.h"

namespace orvanel {

// The backend this build was made for.
std::unique_ptr<velmo::platform::Backend> make_platform_backend();

}  // namespace orvanel
