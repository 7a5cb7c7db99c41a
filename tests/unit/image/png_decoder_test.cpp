/*
 * Builds small PNG files in memory and checks what decode_png makes of them: RGBA pixels for three
 * colour types, and an error for damaged, inconsistent or oversized input. make_png writes the
 * signature and the three chunks, using chunk for the framing, put32 for big-endian numbers and
 * crc32 for the checksums. Its checksums match its data, so a refusal comes from the fault that a
 * case plants.
 */
#include "velmo/image/png_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmo::image {
namespace {

using Bytes = std::vector<std::byte>;

// The CRC that PNG chunks carry, computed bit by bit from an all-ones start and inverted at the
// end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffff;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Highest byte first, as PNG stores its numbers: 258 becomes 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* kind,
           const std::vector<std::uint8_t>& data) {
  put32(out, std::uint32_t(data.size()));
  // Taken after the length field, because the checksum covers the chunk's kind and data but not
  // its length.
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
  // A stored block has a 16-bit length, so the rows must not exceed 65535 bytes; a longer input
  // would get a wrong length here.
  const auto n = std::uint16_t(filtered_rows.size());
  // Length and complement go low byte first: 5 bytes of rows give 05 00 fa ff.
  z.insert(z.end(),
           {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
  z.insert(z.end(), filtered_rows.begin(), filtered_rows.end());
  // The Adler-32 checksum that closes the zlib stream. For the rows {0, 1}, a ends at 2 and b at
  // 3, which is stored as 0x00030002.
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

// `side` rows of `side` opaque red pixels, each row with filter byte 0.
std::vector<std::uint8_t> red_rows(std::uint32_t side) {
  std::vector<std::uint8_t> rows;
  for (std::uint32_t y = 0; y < side; ++y) {
    rows.push_back(0);
    for (std::uint32_t x = 0; x < side; ++x) rows.insert(rows.end(), {0xff, 0, 0, 0xff});
  }
  return rows;
}

TEST(PngDecoder, ConvertsColourTypesToRgba) {
  struct Case {
    const char* name;
    Bytes png;
    std::vector<std::uint8_t> pixels;
    std::uint32_t width;
  };
  // Gray is repeated into the three colour channels, and types without alpha get 255; RGBA passes
  // through unchanged.
  const Case cases[] = {
      {"gray",
       make_png(2, 1, 0, {0, 0x10, 0xf0}),
       {0x10, 0x10, 0x10, 255, 0xf0, 0xf0, 0xf0, 255},
       2},
      {"rgb", make_png(1, 1, 2, {0, 1, 2, 3}), {1, 2, 3, 255}, 1},
      {"rgba", make_png(1, 1, 6, {0, 1, 2, 3, 4}), {1, 2, 3, 4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = decode_png(c.png);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    EXPECT_EQ(image->pixels, c.pixels);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, 1u);
  }
}

TEST(PngDecoder, RefusesMalformedData) {
  const Bytes good = make_png(1, 1, 6, {0, 1, 2, 3, 4});
  const Bytes larger = make_png(4, 4, 6, red_rows(4));
  // Shows that the uncut file decodes, so the cut is what the truncated case fails on.
  ASSERT_TRUE(decode_png(larger).has_value());
  Bytes truncated(larger.begin(), larger.begin() + larger.size() / 2);
  Bytes bad_crc = good;
  // From the end come 12 bytes of IEND, 4 of chunk checksum and 4 of Adler-32, so this flips the
  // first Adler byte and breaks both checksums.
  bad_crc[bad_crc.size() - 20] ^= std::byte{0xff};  // inside IDAT
  Bytes signature_only(good.begin(), good.begin() + 8);
  struct Case {
    const char* name;
    Bytes data;
  };
  // The huge header promises 40,000,000,000 bytes of pixels but brings 5 bytes of rows, so it must
  // be refused rather than believed. Colour type 5 is not defined by PNG.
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

TEST(PngDecoder, RefusesSidesAboveTheLimit) {
  const Bytes png = make_png(4, 4, 6, red_rows(4));
  // The limit is inclusive: a side of 4 passes with 4 and fails with 3.
  EXPECT_TRUE(decode_png(png, 4).has_value());
  EXPECT_FALSE(decode_png(png, 3).has_value());
}

}  // namespace
}  // namespace velmo::image
