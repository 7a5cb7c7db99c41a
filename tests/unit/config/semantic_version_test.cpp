#include "config/semantic_version.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::config {
namespace {

struct Accepted {
  std::string text;
  SemanticVersion expected;
};

TEST(ConfigSemanticVersion, AcceptsVersions) {
  const Accepted cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.2.3+build.001", {1, 2, 3, "", "build.001"}},
      {"1.2.3-rc.0-x+exp.sha.5114f85", {1, 2, 3, "rc.0-x", "exp.sha.5114f85"}},
      {"1.0.0-0A.is.legal", {1, 0, 0, "0A.is.legal", ""}},
      {"1.0.0--", {1, 0, 0, "-", ""}},
      {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = SemanticVersion::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected);
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

TEST(ConfigSemanticVersion, RefusesMalformedText) {
  const char* const cases[] = {
      "",                          // nothing
      "1.0",                       // two numbers
      "1",                         // one number
      "01.0.0",                    // leading zero, major
      "1.00.0",                    // leading zero, minor
      "1.0.00",                    // leading zero, patch
      "1.0.0-",                    // empty pre-release
      "1.0.0-alpha..1",            // empty identifier inside
      "1.0.0-alpha.",              // empty identifier at the end
      "1.0.0-01",                  // numeric pre-release with leading zero
      "1.0.0+",                    // empty build metadata
      "1.0.0+a..b",                // empty build identifier
      "1.0.0x",                    // garbage after the patch number
      "1.0.0 ",                    // trailing space
      " 1.0.0",                    // leading space
      "v1.0.0",                    // prefix
      "1.0.0-a_b",                 // character outside the identifier set
      "1.0.0+a+b",                 // second "+"
      "1,0,0",                     // wrong separator
      "1..0",                      // empty minor
      "18446744073709551616.0.0",  // 2^64
      "1.99999999999999999999.0",  // far above 2^64-1
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    auto parsed = SemanticVersion::parse(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().kind, velmo::ErrorKind::parse);
    EXPECT_FALSE(parsed.error().message.empty());
  }
}

TEST(ConfigSemanticVersion, BuildMetadataAllowsLeadingZeros) {
  auto parsed = SemanticVersion::parse("1.0.0+007");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->build_metadata, "007");
}

}  // namespace
}  // namespace orvanel::config
