#include "velmo/text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo::text {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::optional<char32_t> expected;  // nullopt: malformed at the first byte
  std::size_t length = 0;            // bytes taken when well formed
};

class NextCodePoint : public testing::TestWithParam<DecodeCase> {};

TEST_P(NextCodePoint, DecodesOrRefusesWithoutMoving) {
  const DecodeCase& c = GetParam();
  // A trailing ASCII byte shows that a decoder never reads or takes more than its sequence.
  const std::string text = c.bytes + "z";
  std::size_t pos = 0;
  const auto cp = next_code_point(text, pos);
  EXPECT_EQ(cp, c.expected);
  EXPECT_EQ(pos, c.expected ? c.length : 0);
  EXPECT_EQ(is_valid_utf8(text), c.expected.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextCodePoint,
    testing::Values(DecodeCase{"Ascii", "A", U'A', 1},
                    DecodeCase{"Nul", std::string(1, '\0'), 0, 1},
                    DecodeCase{"TwoBytes", "\xc3\xa9", 0xE9, 2},
                    DecodeCase{"SmallestTwoBytes", "\xc2\x80", 0x80, 2},
                    DecodeCase{"ThreeBytes", "\xe5\xae\xa2", 0x5BA2, 3},
                    DecodeCase{"LastBeforeSurrogates", "\xed\x9f\xbf", 0xD7FF, 3},
                    DecodeCase{"FourBytes", "\xf0\x9f\x9a\xb2", 0x1F6B2, 4},
                    DecodeCase{"Largest", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
                    DecodeCase{"LoneContinuation", "\x80", std::nullopt},
                    DecodeCase{"OverlongSlash", "\xc0\xaf", std::nullopt},
                    DecodeCase{"OverlongThreeBytes", "\xe0\x80\xaf", std::nullopt},
                    DecodeCase{"OverlongFourBytes", "\xf0\x80\x80\xaf", std::nullopt},
                    DecodeCase{"HighSurrogate", "\xed\xa0\x80", std::nullopt},
                    DecodeCase{"LowSurrogate", "\xed\xbf\xbf", std::nullopt},
                    DecodeCase{"PastLargest", "\xf4\x90\x80\x80", std::nullopt},
                    DecodeCase{"FiveByteLead", "\xf8\x88\x80\x80\x80", std::nullopt},
                    DecodeCase{"LeadFF", "\xff", std::nullopt},
                    DecodeCase{"ContinuationMissing", "\xe5\xae", std::nullopt},
                    DecodeCase{"AsciiForContinuation", "\xc3(", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NextCodePoint, StopsAtTheEndOfTheText) {
  // The sequence is cut by the end of the view, not by a byte that follows in memory.
  const std::string bytes = "\xe5\xae\xa2";
  std::size_t pos = 0;
  EXPECT_EQ(next_code_point(std::string_view(bytes).substr(0, 2), pos), std::nullopt);
  EXPECT_EQ(pos, 0u);
}

TEST(IsValidUtf8, JudgesTheWholeText) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("/opt/\xe5\xae\xa2\xe6\x88\xb7/orvanel"));
  EXPECT_FALSE(is_valid_utf8("caf\xe9"));
  EXPECT_FALSE(is_valid_utf8("ok\xc3"));
}

}  // namespace
}  // namespace velmo::text
