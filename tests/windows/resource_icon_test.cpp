// The default window icon as Windows gives it, from the icon group 32512 linked into this test.

#include <windows.h>

#include <gtest/gtest.h>

#include "config/default_window_icon.h"
#include "config/win32/resource_window_icon.h"
#include "velmo/image/png_decoder.h"

namespace orvanel::config {
namespace {

TEST(ResourceWindowIcon, IsTheProductPngAtTheLargeIconSize) {
  const int side = ::GetSystemMetrics(SM_CXICON);
  ASSERT_EQ(side, 32) << "the cases expect 96 DPI";
  const auto icon = load_resource_window_icon();
  ASSERT_TRUE(icon);
  const auto png = embedded_icon_png(static_cast<std::uint32_t>(side));
  ASSERT_TRUE(png);
  const auto expected = velmo::image::decode_png(*png);
  ASSERT_TRUE(expected) << expected.error().message;
  EXPECT_EQ(icon->width, expected->width);
  EXPECT_EQ(icon->height, expected->height);
  EXPECT_TRUE(icon->rgba == expected->pixels) << "the pixels differ from icons/png/32.png";
}

}  // namespace
}  // namespace orvanel::config
