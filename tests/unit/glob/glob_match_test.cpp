#include <gtest/gtest.h>

#include <string>

#include "velmo/url/glob/glob_pattern.h"

namespace {

using velmo::url::GlobPattern;

struct MatchCase {
  const char* pattern;
  const char* text;
  bool expected;
};

void check_all(std::initializer_list<MatchCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs \"" + c.text + "\"");
    const auto pattern = GlobPattern::parse(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    EXPECT_EQ(pattern->matches(c.text), c.expected);
  }
}

TEST(GlobMatch, MainMatchesOnlyMain) {
  check_all({
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "MAIN", false},
      {"main", " main", false},
      {"main", "main ", false},
      {"main", "mai", false},
      {"main", "main2", false},
      {"main", "", false},
      {"main", "ma\xffin", false},
  });
}

TEST(GlobMatch, SingleCharacterTokens) {
  check_all({
      {"?", "a", true},      {"?", "é", true},  // one character, two bytes
      {"?", "/", true},      {"?", "", false},       {"?", "ab", false},    {"[]]", "]", true},
      {"[]]", "a", false},   {"[!]]", "a", true},    {"[!]]", "]", false},  {"[a-c]", "a", true},
      {"[a-c]", "b", true},  {"[a-c]", "c", true},   {"[a-c]", "d", false}, {"[a-c]", "B", false},
      {"[!a-c]", "d", true}, {"[!a-c]", "b", false}, {"[α-ω]", "λ", true},  {"[α-ω]", "a", false},
      {"[c-a]", "b", false},  // reversed range covers nothing
      {"[*]", "*", true},     // a one-member class is the only escape
      {"[*]", "a", false},   {"[?][[]", "?[", true},
  });
}

TEST(GlobMatch, SeparatorsAreInterchangeable) {
  check_all({
      {"a/b", "a\\b", true},
      {"a\\b", "a/b", true},
      {"[/]", "\\", true},
      {"[!\\]", "/", false},
      {"[.-0]", "/", true},  // ranges compare code points only
      {"[.-0]", "\\", false},
      {"a/b", "a-b", false},
  });
}

TEST(GlobMatch, Runs) {
  check_all({
      {"*", "", true},
      {"*", "any/thing", true},
      {"a*", "a", true},
      {"a*b", "a/x\\b", true},
      {"a*b", "ab", true},
      {"a*b", "abc", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"main*", "main-2", true},
  });
}

TEST(GlobMatch, RecursiveRuns) {
  check_all({
      {"**", "", true},
      {"**", "a/b/c", true},
      {"**/b", "b", true},
      {"**/b", "a/b", true},
      {"**/b", "a\\x/b", true},
      {"**/b", "ab", false},
      {"**/b", "a/cb", false},
      {"a/**", "a/", true},
      {"a/**", "a/b/c", true},
      {"a/**", "ab", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"a/**/*.js", "a/x/y.js", true},
      {"a/**/*.js", "a/y.js", true},
  });
}

TEST(GlobMatch, ManyStarsStayLinear) {
  std::string pattern;
  for (int i = 0; i < 200; ++i) pattern += "*a";
  pattern += "b";
  const auto parsed = GlobPattern::parse(pattern);
  ASSERT_TRUE(parsed.has_value());
  // A naive backtracking matcher takes exponential time on this; the test would hang.
  EXPECT_FALSE(parsed->matches(std::string(1000, 'a')));
  EXPECT_TRUE(parsed->matches(std::string(1000, 'a') + "b"));
}

}  // namespace
