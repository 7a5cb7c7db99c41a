#include <gtest/gtest.h>

#include <string>

#include "velmo/url/glob/glob_pattern.h"

namespace {

using velmo::url::GlobPattern;
using Kind = GlobPattern::TokenKind;

constexpr const char* kWildcard = "wildcards are either regular `*` or recursive `**`";
constexpr const char* kRecursive = "recursive wildcards must form a single path component";
constexpr const char* kRange = "invalid range pattern";

struct BadCase {
  const char* text;
  std::size_t position;
  const char* message;
};

TEST(GlobParse, RejectsWithMessageAndCharacterPosition) {
  const BadCase cases[] = {
      {"***", 2, kWildcard},
      {"ab/****", 5, kWildcard},
      {"a**", 0, kRecursive},
      {"xy/a**/b", 3, kRecursive},
      {"**a", 2, kRecursive},
      {"a/**b", 4, kRecursive},
      {"[", 0, kRange},
      {"ab[cd", 2, kRange},
      {"[!a", 0, kRange},
      {"[!]", 0, kRange},
      {"x[]", 1, kRange},
      {"[]", 0, kRange},
      // Positions count characters: "é" and "€" are two and three bytes.
      {"é€***", 4, kWildcard},
      {"éé[", 2, kRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = GlobPattern::parse(c.text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().position, c.position);
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(GlobParse, RejectsMalformedUtf8) {
  for (const std::string text : {"ma\xffin", "\xc3", "\xed\xa0\x80", "\xc0\xaf"}) {
    EXPECT_FALSE(GlobPattern::parse(text).has_value());
  }
}

TEST(GlobParse, MainIsFourLiterals) {
  const auto pattern = GlobPattern::parse("main");
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ(pattern->source(), "main");
  ASSERT_EQ(pattern->tokens().size(), 4u);
  const char32_t expected[] = {U'm', U'a', U'i', U'n'};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pattern->tokens()[i].kind, Kind::literal);
    EXPECT_EQ(pattern->tokens()[i].ch, expected[i]);
  }
}

TEST(GlobParse, ClassMembersAndRanges) {
  struct Case {
    const char* text;
    Kind kind;
    std::vector<GlobPattern::Range> members;
  };
  const Case cases[] = {
      {"[]]", Kind::char_class, {{U']', U']'}}},
      {"[!]]", Kind::negated_class, {{U']', U']'}}},
      {"[]a]", Kind::char_class, {{U']', U']'}, {U'a', U'a'}}},
      {"[a-c]", Kind::char_class, {{U'a', U'c'}}},
      {"[!a-cx]", Kind::negated_class, {{U'a', U'c'}, {U'x', U'x'}}},
      {"[-a]", Kind::char_class, {{U'-', U'-'}, {U'a', U'a'}}},
      {"[a-]", Kind::char_class, {{U'a', U'a'}, {U'-', U'-'}}},
      {"[α-ω]", Kind::char_class, {{U'α', U'ω'}}},
      {"[!!]", Kind::negated_class, {{U'!', U'!'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto pattern = GlobPattern::parse(c.text);
    ASSERT_TRUE(pattern.has_value());
    ASSERT_EQ(pattern->tokens().size(), 1u);
    const auto& token = pattern->tokens()[0];
    EXPECT_EQ(token.kind, c.kind);
    ASSERT_EQ(token.members.size(), c.members.size());
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      EXPECT_EQ(token.members[i].first, c.members[i].first);
      EXPECT_EQ(token.members[i].last, c.members[i].last);
    }
  }
}

TEST(GlobParse, RecursiveRunsTakeTheirSeparatorAndCollapse) {
  struct Case {
    const char* text;
    std::vector<Kind> kinds;
  };
  const Case cases[] = {
      {"**", {Kind::recursive_run}},
      {"**/a", {Kind::recursive_run, Kind::literal}},
      {"a/**", {Kind::literal, Kind::literal, Kind::recursive_run}},
      {"a/**/**/b", {Kind::literal, Kind::literal, Kind::recursive_run, Kind::literal}},
      {"a\\**\\b", {Kind::literal, Kind::literal, Kind::recursive_run, Kind::literal}},
      // Collapsing needs two tokens already present, so a leading pair stays doubled.
      {"**/**", {Kind::recursive_run, Kind::recursive_run}},
      {"*?*", {Kind::any_run, Kind::any_char, Kind::any_run}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto pattern = GlobPattern::parse(c.text);
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    ASSERT_EQ(pattern->tokens().size(), c.kinds.size());
    for (std::size_t i = 0; i < c.kinds.size(); ++i)
      EXPECT_EQ(pattern->tokens()[i].kind, c.kinds[i]);
  }
}

TEST(GlobParse, ErrorConvertsToCommonError) {
  const auto result = GlobPattern::parse("a**");
  ASSERT_FALSE(result.has_value());
  const velmo::Error error = velmo::url::to_error(result.error());
  EXPECT_EQ(error.kind, velmo::ErrorKind::parse);
  EXPECT_EQ(error.message, std::string(kRecursive) + " at character 0");
}

}  // namespace
