#include "config/bitmap_pixels.h"

#include <algorithm>
#include <limits>

namespace orvanel::config {
namespace {

constexpr std::uint32_t e_fail = 0x80004005;

std::string hex_code(std::uint32_t code) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(code >> shift) & 0xf];
  return text;
}

}  // namespace

velmo::Result<std::uint64_t> bitmap_pixel_count(std::int32_t width, std::int32_t height) {
  const auto w = static_cast<std::uint64_t>(static_cast<std::int64_t>(width));
  const auto h = static_cast<std::uint64_t>(static_cast<std::int64_t>(height));
  std::uint64_t count = 0;
  if (__builtin_mul_overflow(w, h, &count) ||
      count > std::numeric_limits<std::uint64_t>::max() / 4) {
    return velmo::fail(velmo::ErrorKind::invalid, "the image size of " + std::to_string(width) +
                                                      " x " + std::to_string(height) +
                                                      " pixels overflows the size type");
  }
  return count;
}

std::string lines_copied_text(std::int64_t copied, std::int32_t height) {
  return "GetDIBits copied " + std::to_string(copied) + " of " + std::to_string(height) +
         " scan lines";
}

std::uint32_t hresult_from_system_error(std::uint32_t error) noexcept {
  if (static_cast<std::int32_t>(error) <= 0) return error;
  return (error & 0xffff) | 0x80070000;
}

velmo::Result<std::vector<std::uint8_t>> read_bitmap_pixels(IconBitmap& bitmap, std::int32_t width,
                                                            std::int32_t height) {
  auto count = bitmap_pixel_count(width, height);
  if (!count) return std::unexpected(count.error());
  if (*count > std::numeric_limits<std::size_t>::max() / 4) {
    return velmo::fail(velmo::ErrorKind::invalid, "the image does not fit in memory");
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(*count) * 4);
  const std::int64_t copied = bitmap.copy_rows(width, height, pixels);
  if (copied == height) return pixels;
  if (const std::uint32_t error = bitmap.last_error(); error != 0) {
    return velmo::fail(velmo::ErrorKind::system,
                       "system error " + hex_code(hresult_from_system_error(error)));
  }
  return velmo::fail(velmo::ErrorKind::system,
                     lines_copied_text(copied, height) + " (" + hex_code(e_fail) + ")");
}

bool has_alpha(std::span<const std::uint8_t> bgra) noexcept {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 0) return true;
  }
  return false;
}

void alpha_from_mask(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask) noexcept {
  const std::size_t pixels = std::min(bgra.size(), mask.size()) / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    bgra[i * 4 + 3] = mask[i * 4] == 0 ? 255 : 0;
  }
}

void bgra_to_rgba(std::span<std::uint8_t> pixels) noexcept {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

velmo::Result<IconImage> icon_from_bitmaps(IconBitmap& colour, IconBitmap* mask, std::int32_t width,
                                           std::int32_t height) {
  if (width < 0 || height < 0) {
    return velmo::fail(velmo::ErrorKind::invalid, "an icon size cannot be negative");
  }
  auto pixels = read_bitmap_pixels(colour, width, height);
  if (!pixels) return std::unexpected(pixels.error());
  if (!has_alpha(*pixels)) {
    if (mask == nullptr) {
      return velmo::fail(velmo::ErrorKind::invalid, "the icon has neither alpha nor a mask");
    }
    auto mask_pixels = read_bitmap_pixels(*mask, width, height);
    if (!mask_pixels) return std::unexpected(mask_pixels.error());
    alpha_from_mask(*pixels, *mask_pixels);
  }
  bgra_to_rgba(*pixels);
  return IconImage{std::move(*pixels), static_cast<std::uint32_t>(width),
                   static_cast<std::uint32_t>(height)};
}

}  // namespace orvanel::config
