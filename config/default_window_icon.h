#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "config/icon_image.h"

namespace orvanel::config {

// The size the system uses for large icons.
inline constexpr std::uint32_t large_icon_size = 32;

// The index of the size that fits `wanted` best: the exact size, else the smallest larger,
// else the largest. Nothing when `sizes` is empty.
std::optional<std::size_t> best_fit_icon(std::span<const std::uint32_t> sizes,
                                         std::uint32_t wanted) noexcept;

// The product icon at the large-icon size, from the images embedded in the program; absent
// when it cannot be decoded. Never reports anything.
std::optional<IconImage> load_default_window_icon();

// The embedded image of the given side length, if there is one.
std::optional<std::span<const std::byte>> embedded_icon_png(std::uint32_t side) noexcept;

}  // namespace orvanel::config
