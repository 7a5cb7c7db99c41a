#include "config/default_window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "velmo/image/png_decoder.h"

namespace orvanel::config {
namespace {

TEST(ConfigDefaultWindowIcon, BestFit) {
  const std::array<std::uint32_t, 6> product = {16, 24, 32, 48, 64, 256};
  const std::array<std::uint32_t, 3> unordered = {64, 16, 48};
  struct Case {
    std::span<const std::uint32_t> sizes;
    std::uint32_t wanted;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {product, 32, 2},     // exact
      {product, 40, 3},     // smallest larger
      {product, 300, 5},    // none larger: the largest
      {unordered, 20, 2},   // smallest larger, whatever the order
      {unordered, 100, 0},  // largest, whatever the order
      {{}, 32, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(best_fit_icon(c.sizes, c.wanted), c.expected);
  }
}

TEST(ConfigDefaultWindowIcon, LoadsTheEmbedded32PixelImage) {
  const std::optional<IconImage> icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  ASSERT_EQ(icon->rgba.size(), 32u * 32u * 4u);
  // The rounded corners are transparent and the middle is opaque: the alpha is real.
  EXPECT_EQ(icon->rgba[3], 0);
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(icon->rgba[centre + 3], 255);
}

TEST(ConfigDefaultWindowIcon, EveryEmbeddedSizeDecodesAtItsSize) {
  for (const std::uint32_t side : {16u, 24u, 32u, 48u, 64u, 256u}) {
    SCOPED_TRACE(side);
    const auto png = embedded_icon_png(side);
    ASSERT_TRUE(png.has_value());
    auto image = velmo::image::decode_png(*png);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    EXPECT_EQ(image->width, side);
    EXPECT_EQ(image->height, side);
  }
  EXPECT_FALSE(embedded_icon_png(128).has_value());
}

}  // namespace
}  // namespace orvanel::config
