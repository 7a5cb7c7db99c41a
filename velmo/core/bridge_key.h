#pragma once

#include <cstddef>
#include <string>

#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo {

inline constexpr std::size_t bridge_key_random_bytes = 16;
inline constexpr std::size_t bridge_key_length = 20;

// A fresh per-run key for the command bridge: random bytes from the system, in Z85.
Result<std::string> draw_bridge_key(platform::Backend& backend);

}  // namespace velmo
