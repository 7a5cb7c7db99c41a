#pragma once

#include <cstdint>
#include <vector>

namespace orvanel::config {

// Plain pixels: rows from the top, 4 bytes a pixel (red, green, blue, alpha).
// rgba.size() == width * height * 4.
struct IconImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const IconImage&, const IconImage&) = default;
};

}  // namespace orvanel::config
