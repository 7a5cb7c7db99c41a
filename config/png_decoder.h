#pragma once

#include <cstddef>
#include <span>

#include "config/icon_image.h"
#include "velmo/diag/error.h"

namespace orvanel::config {

// Decodes a PNG of any colour type into 8-bit RGBA. Refuses malformed or truncated data and
// images wider or taller than `max_side` pixels.
velmo::Result<IconImage> decode_png(std::span<const std::byte> data, std::uint32_t max_side = 4096);

}  // namespace orvanel::config
