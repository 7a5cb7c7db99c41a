#pragma once

#include <cstdint>
#include <span>

namespace orvanel::config {

// A system bitmap whose pixels can be read as 32-bit rows, top row first, in the order blue,
// green, red, alpha. A platform backend implements it over its own bitmap functions.
class IconBitmap {
 public:
  virtual ~IconBitmap() = default;

  // Copies `lines` rows of `width` pixels into `out` (width * lines * 4 bytes) and returns how
  // many rows it copied; 0 when it copied none.
  virtual std::int64_t copy_rows(std::int32_t width, std::int32_t lines,
                                 std::span<std::uint8_t> out) = 0;

  // The system's error code from the last copy, 0 when it set none.
  virtual std::uint32_t last_error() const = 0;
};

}  // namespace orvanel::config
