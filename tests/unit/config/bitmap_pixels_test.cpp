#include "config/bitmap_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace orvanel::config {
namespace {

// A bitmap that hands out fixed pixels, or copies fewer rows than asked.
class FakeBitmap final : public IconBitmap {
 public:
  FakeBitmap(std::vector<std::uint8_t> pixels, std::int64_t rows_copied, std::uint32_t error = 0)
      : pixels_(std::move(pixels)), rows_copied_(rows_copied), error_(error) {}

  std::int64_t copy_rows(std::int32_t, std::int32_t, std::span<std::uint8_t> out) override {
    ++calls;
    std::copy_n(pixels_.begin(), std::min(pixels_.size(), out.size()), out.begin());
    return rows_copied_;
  }
  std::uint32_t last_error() const override { return error_; }

  int calls = 0;

 private:
  std::vector<std::uint8_t> pixels_;
  std::int64_t rows_copied_;
  std::uint32_t error_;
};

TEST(ConfigBitmapPixels, PixelCountOverflow) {
  constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t width, height;
    bool fits;
  };
  const Case cases[] = {
      {32, 32, true},   {0, 0, true},
      {max, max, true}, {-1, 1, false},  // widened with its sign: 2^64-1 pixels, too many bytes
      {-1, -1, false},                   // the product itself overflows
      {-2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto count = bitmap_pixel_count(c.width, c.height);
    ASSERT_EQ(count.has_value(), c.fits);
    if (c.fits) {
      EXPECT_EQ(*count, std::uint64_t(c.width) * std::uint64_t(c.height));
    } else {
      EXPECT_EQ(count.error().message, "the image size of " + std::to_string(c.width) + " x " +
                                           std::to_string(c.height) +
                                           " pixels overflows the size type");
    }
  }
}

TEST(ConfigBitmapPixels, LinesCopiedMustMatchTheHeight) {
  EXPECT_EQ(lines_copied_text(3, 32), "GetDIBits copied 3 of 32 scan lines");

  FakeBitmap whole(std::vector<std::uint8_t>(2 * 2 * 4, 7), 2);
  auto pixels = read_bitmap_pixels(whole, 2, 2);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(*pixels, std::vector<std::uint8_t>(16, 7));

  FakeBitmap short_copy({}, 1);
  auto failed = read_bitmap_pixels(short_copy, 2, 2);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().message.find("GetDIBits copied 1 of 2 scan lines"), std::string::npos);

  // With a system error set, the error is its code and not the text.
  FakeBitmap denied({}, 0, 5);
  auto system = read_bitmap_pixels(denied, 2, 2);
  ASSERT_FALSE(system.has_value());
  EXPECT_EQ(system.error().message, "system error 0x80070005");

  // The overflow check comes before any read.
  FakeBitmap untouched({}, 0);
  EXPECT_FALSE(read_bitmap_pixels(untouched, -1, -1).has_value());
  EXPECT_EQ(untouched.calls, 0);
}

TEST(ConfigBitmapPixels, SwapsBlueAndRed) {
  std::vector<std::uint8_t> pixels = {10, 20, 30, 40, 1, 2, 3, 4};
  bgra_to_rgba(pixels);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{30, 20, 10, 40, 3, 2, 1, 4}));
}

TEST(ConfigBitmapPixels, AlphaFromMask) {
  EXPECT_FALSE(has_alpha(std::vector<std::uint8_t>{}));
  EXPECT_FALSE(has_alpha(std::vector<std::uint8_t>{9, 9, 9, 0, 9, 9, 9, 0}));
  EXPECT_TRUE(has_alpha(std::vector<std::uint8_t>{9, 9, 9, 0, 9, 9, 9, 1}));

  std::vector<std::uint8_t> pixels = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
  // Black marks opaque, white transparent; the third pixel has no mask pixel and is kept.
  const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0};
  alpha_from_mask(pixels, mask);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{1, 1, 1, 255, 2, 2, 2, 0, 3, 3, 3, 0}));
}

TEST(ConfigBitmapPixels, IconFromBitmaps) {
  // Colours with alpha: the mask is never read.
  FakeBitmap colour({10, 20, 30, 40}, 1);
  FakeBitmap mask({255, 255, 255, 0}, 1);
  auto icon = icon_from_bitmaps(colour, &mask, 1, 1);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(*icon, (IconImage{{30, 20, 10, 40}, 1, 1}));
  EXPECT_EQ(mask.calls, 0);

  // No alpha anywhere: alpha comes from the mask.
  FakeBitmap flat({10, 20, 30, 0, 50, 60, 70, 0}, 1);
  FakeBitmap two_mask({0, 0, 0, 0, 255, 255, 255, 255}, 1);
  auto masked = icon_from_bitmaps(flat, &two_mask, 2, 1);
  ASSERT_TRUE(masked.has_value());
  EXPECT_EQ(masked->rgba, (std::vector<std::uint8_t>{30, 20, 10, 255, 70, 60, 50, 0}));

  // A mask that cannot be read fails the whole icon.
  FakeBitmap flat_again({10, 20, 30, 0}, 1);
  FakeBitmap broken_mask({}, 0);
  EXPECT_FALSE(icon_from_bitmaps(flat_again, &broken_mask, 1, 1).has_value());
  EXPECT_FALSE(icon_from_bitmaps(flat_again, nullptr, 1, 1).has_value());
  EXPECT_FALSE(icon_from_bitmaps(colour, &mask, -1, 0).has_value());
}

}  // namespace
}  // namespace orvanel::config
