#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/icon_bitmap.h"
#include "config/icon_image.h"
#include "velmo/diag/error.h"

namespace orvanel::config {

// width * height with both widened with their sign; fails when the count, or the count in
// bytes, does not fit in 64 bits.
velmo::Result<std::uint64_t> bitmap_pixel_count(std::int32_t width, std::int32_t height);

// "GetDIBits copied <copied> of <height> scan lines".
std::string lines_copied_text(std::int64_t copied, std::int32_t height);

// The code a positive system error number maps to (failure bit, facility 7, low 16 bits).
std::uint32_t hresult_from_system_error(std::uint32_t error) noexcept;

// Reads exactly width * height pixels, top row first, as blue-green-red-alpha bytes.
velmo::Result<std::vector<std::uint8_t>> read_bitmap_pixels(IconBitmap& bitmap, std::int32_t width,
                                                            std::int32_t height);

// True when any pixel's alpha byte is not 0.
bool has_alpha(std::span<const std::uint8_t> bgra) noexcept;

// For an icon without alpha: a pixel is opaque where its mask pixel's first byte is 0 (black),
// transparent elsewhere. Pixels beyond the shorter of the two buffers stay as they are.
void alpha_from_mask(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask) noexcept;

// Blue-green-red-alpha to red-green-blue-alpha, in place.
void bgra_to_rgba(std::span<std::uint8_t> pixels) noexcept;

// The icon's pixels from its colour bitmap and, when the colours carry no alpha, its mask.
// `mask` may be null when the icon has no valid mask bitmap.
velmo::Result<IconImage> icon_from_bitmaps(IconBitmap& colour, IconBitmap* mask, std::int32_t width,
                                           std::int32_t height);

}  // namespace orvanel::config
