#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo::image {

// Decodes a PNG of any colour type into 8-bit RGBA. Refuses malformed or truncated data and
// images wider or taller than `max_side` pixels.
Result<platform::RgbaImage> decode_png(std::span<const std::byte> data,
                                       std::uint32_t max_side = 4096);

}  // namespace velmo::image
