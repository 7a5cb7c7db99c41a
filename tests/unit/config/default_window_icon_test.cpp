#include "config/default_window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "config/png_decoder.h"

namespace orvanel::config {
namespace {

using Bytes = std::vector<std::byte>;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffff;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* kind,
           const std::vector<std::uint8_t>& data) {
  put32(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), kind, kind + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// A PNG with the given header fields and already-filtered rows, deflated as one stored block.
Bytes make_png(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type,
               const std::vector<std::uint8_t>& filtered_rows) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  chunk(out, "IHDR", header);
  std::vector<std::uint8_t> z = {0x78, 0x01, 0x01};
  const auto n = std::uint16_t(filtered_rows.size());
  z.insert(z.end(),
           {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
  z.insert(z.end(), filtered_rows.begin(), filtered_rows.end());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : filtered_rows) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  Bytes bytes(out.size());
  std::memcpy(bytes.data(), out.data(), out.size());
  return bytes;
}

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
    auto image = decode_png(*png);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    EXPECT_EQ(image->width, side);
    EXPECT_EQ(image->height, side);
  }
  EXPECT_FALSE(embedded_icon_png(128).has_value());
}

TEST(ConfigPngDecoder, ConvertsColourTypesToRgba) {
  auto gray = decode_png(make_png(2, 1, 0, {0, 0x10, 0xf0}));
  ASSERT_TRUE(gray.has_value()) << gray.error().message;
  EXPECT_EQ(*gray, (IconImage{{0x10, 0x10, 0x10, 255, 0xf0, 0xf0, 0xf0, 255}, 2, 1}));

  auto rgb = decode_png(make_png(1, 1, 2, {0, 1, 2, 3}));
  ASSERT_TRUE(rgb.has_value()) << rgb.error().message;
  EXPECT_EQ(*rgb, (IconImage{{1, 2, 3, 255}, 1, 1}));

  auto rgba = decode_png(make_png(1, 1, 6, {0, 1, 2, 3, 4}));
  ASSERT_TRUE(rgba.has_value()) << rgba.error().message;
  EXPECT_EQ(*rgba, (IconImage{{1, 2, 3, 4}, 1, 1}));
}

TEST(ConfigPngDecoder, RefusesMalformedData) {
  const Bytes good = make_png(1, 1, 6, {0, 1, 2, 3, 4});
  const auto embedded = *embedded_icon_png(32);
  Bytes truncated(embedded.begin(), embedded.begin() + embedded.size() / 2);
  Bytes bad_crc = good;
  bad_crc[bad_crc.size() - 20] ^= std::byte{0xff};  // inside IDAT
  Bytes signature_only(good.begin(), good.begin() + 8);
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a PNG", Bytes(16, std::byte{'x'})},
      {"signature only", signature_only},
      {"truncated", truncated},
      {"corrupt chunk", bad_crc},
      {"too few rows", make_png(1, 2, 6, {0, 1, 2, 3, 4})},
      {"huge header", make_png(100000, 100000, 6, {0, 1, 2, 3, 4})},
      {"zero width", make_png(0, 1, 6, {0})},
      {"bad colour type", make_png(1, 1, 5, {0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = decode_png(c.data);
    EXPECT_FALSE(image.has_value());
  }
}

}  // namespace
}  // namespace orvanel::config
