/*
 * Checks two pure conversions for the tray, which need neither a display nor a bus: reordering
 * RGBA pixels to ARGB and escaping menu labels. Bad images must come back as errors of kind
 * invalid.
 */
#include <gtest/gtest.h>

#include "velmo/platform/gtk/dbus_menu.h"
#include "velmo/platform/gtk/sni_tray_icon.h"

namespace {

using velmo::ErrorKind;
using velmo::platform::RgbaImage;
using velmo::platform::gtk::argb_from_rgba;
using velmo::platform::gtk::escape_dbusmenu_label;

TEST(TrayIconPixels, RgbaBecomesArgbInNetworkOrder) {
  // Two pixels in one row. Alpha moves from last to first within each, so 11 22 33 44 becomes 44
  // 11 22 33.
  const RgbaImage image{{0x11, 0x22, 0x33, 0x44, 0xa1, 0xb2, 0xc3, 0xd4}, 2, 1};
  auto argb = argb_from_rgba(image);
  ASSERT_TRUE(argb.has_value()) << argb.error().message;
  EXPECT_EQ(*argb, (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xd4, 0xa1, 0xb2, 0xc3}));
}

TEST(TrayIconPixels, MalformedImagesAreRefused) {
  struct Case {
    const char* what;
    RgbaImage image;
  };
  // The byte count must be width * height * 4: a 2 by 2 image with 15 bytes falls one short. For
  // 65536 by 65536 the product is 2^34, which is 0 in 32 bits, and 0x80000000 is one more than a
  // signed 32-bit width can hold.
  const Case cases[] = {
      {"no pixels at all", {{}, 0, 0}},
      {"zero width", {{}, 0, 4}},
      {"one byte short", {std::vector<std::uint8_t>(2 * 2 * 4 - 1), 2, 2}},
      {"one pixel too many", {std::vector<std::uint8_t>(3 * 4), 1, 2}},
      {"a size whose byte count overflows 32 bits", {std::vector<std::uint8_t>(16), 65536, 65536}},
      {"a width beyond what the bus can carry", {std::vector<std::uint8_t>(16), 0x80000000u, 1}},
  };
  for (const Case& c : cases) {
    auto argb = argb_from_rgba(c.image);
    ASSERT_FALSE(argb.has_value()) << c.what;
    EXPECT_EQ(argb.error().kind, ErrorKind::invalid) << c.what;
  }
}

TEST(TrayMenuLabels, UnderscoresStayLiteral) {
  struct Case {
    const char* text;
    const char* label;
  };
  // A lone underscore marks an access key in such labels, so each one is doubled: "a__b_" has two
  // and one, and comes out with four and two.
  const Case cases[] = {
      {"", ""},
      {"Quit", "Quit"},
      {"_Quit", "__Quit"},
      {"a__b_", "a____b__"},
      {"显示主窗口", "显示主窗口"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_dbusmenu_label(c.text), c.label) << c.text;
}

}  // namespace
