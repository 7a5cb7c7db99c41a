#include "config/asset_set.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace orvanel::config {
namespace {

std::vector<std::byte> compress(std::string_view text) {
  std::vector<std::byte> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_DEFAULT_MODE, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

std::string text_of(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ConfigAssetSet, EmptySetFindsNothing) {
  const AssetSet empty{AssetTable{}};
  empty.prepare();
  for (const char* path : {"index.html", "/", "", "assets/app.js"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(empty.lookup(path).has_value());
    EXPECT_TRUE(empty.csp_hashes_for_page(path).empty());
  }
  EXPECT_TRUE(empty.entries().empty());
}

// A one-entry table needs no generator: every hash lands on the single slot, so only the
// full comparison of the path decides.
TEST(ConfigAssetSet, LookupComparesThePathAndDecompresses) {
  const std::vector<std::byte> stored = compress("<html>hello</html>");
  const std::vector<std::byte> corrupt = {std::byte{0xff}, std::byte{0xff}, std::byte{0xff}};
  const std::array<std::pair<std::uint32_t, std::uint32_t>, 1> displacements{{{0, 0}}};
  const std::array<std::pair<std::string_view, std::span<const std::byte>>, 1> files{
      {{"index.html", stored}}};
  const std::array<std::pair<std::string_view, std::span<const std::byte>>, 1> broken{
      {{"index.html", corrupt}}};
  const std::array<CspHash, 1> global{"'sha256-global'"};
  const std::array<CspHash, 2> own{"'sha256-a'", "'sha256-b'"};
  const std::array<std::pair<std::string_view, std::span<const CspHash>>, 1> pages{
      {{"index.html", own}}};

  AssetTable table;
  table.files = {7, displacements, files};
  table.global_hashes = global;
  table.page_hashes = {9, displacements, pages};
  const AssetSet set(table);

  auto found = set.lookup("index.html");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(text_of(*found), "<html>hello</html>");
  EXPECT_FALSE(set.lookup("index.htm").has_value());
  EXPECT_FALSE(set.lookup("INDEX.HTML").has_value());
  EXPECT_EQ(set.entries().size(), 1u);
  EXPECT_EQ(set.csp_hashes_for_page("index.html"),
            (std::vector<CspHash>{"'sha256-global'", "'sha256-a'", "'sha256-b'"}));
  EXPECT_EQ(set.csp_hashes_for_page("other.html"), std::vector<CspHash>{"'sha256-global'"});

  table.files = {7, displacements, broken};
  EXPECT_FALSE(AssetSet(table).lookup("index.html").has_value());
}

}  // namespace
}  // namespace orvanel::config
