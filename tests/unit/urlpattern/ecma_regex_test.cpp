#include "velmo/url/pattern/ecma_regex.h"

#include <gtest/gtest.h>

#include <ostream>

#include "velmo/url/pattern/regex_engine.h"

namespace velmo::url {
namespace {

struct MatchCase {
  const char* regexp;
  const char* subject;
  bool matches;
};

// Test names must stay on one line and printable.
std::string printable(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << "/" << c.regexp << "/ " << (c.matches ? "matches " : "refuses ") << printable(c.subject);
}

class EcmaRegexTest : public testing::TestWithParam<MatchCase> {};

TEST_P(EcmaRegexTest, MatchesAsECMAScript) {
  const MatchCase& c = GetParam();
  auto translated = translate_ecma_regexp(c.regexp);
  ASSERT_TRUE(translated.has_value()) << c.regexp << ": " << translated.error().message;
  auto regex = CompiledRegex::compile("^(?:" + translated->text + ")$", false);
  ASSERT_TRUE(regex.has_value()) << translated->text << ": " << regex.error().message;
  EXPECT_EQ(regex->match(c.subject), c.matches) << c.regexp << " on " << c.subject;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EcmaRegexTest,
    testing::Values(MatchCase{".", "\xC3\xA9", true},  // one code point
                    MatchCase{".", "\n", false}, MatchCase{".", "\r", false},
                    MatchCase{".", "\xE2\x80\xA8", false},    // U+2028
                    MatchCase{".", "\x0B", true},             // VT is no line end here
                    MatchCase{"\\s", "\xC2\xA0", true},       // U+00A0
                    MatchCase{"\\s", "\xEF\xBB\xBF", true},   // U+FEFF
                    MatchCase{"\\S", "\xE3\x80\x80", false},  // U+3000
                    MatchCase{"\\d", "\xD9\xA3", false},      // Arabic-Indic three
                    MatchCase{"\\w", "\xC3\xA9", false}, MatchCase{"[[a-z]--a]", "a", false},
                    MatchCase{"[[a-z]--a]", "z", true}, MatchCase{"[\\d&&[0-1]]", "0", true},
                    MatchCase{"[\\d&&[0-1]]", "3", false}, MatchCase{"[^[a-c]x]", "b", false},
                    MatchCase{"[^[a-c]x]", "y", true}, MatchCase{"[]", "a", false},
                    MatchCase{"[^]", "\n", true},
                    MatchCase{"[:alpha:]+", "pal", true},  // no POSIX classes
                    MatchCase{"\\u{1F600}", "\xF0\x9F\x98\x80", true},
                    MatchCase{"\\uD83D\\uDE00", "\xF0\x9F\x98\x80", true},
                    MatchCase{"\\x41\\u0042", "AB", true}, MatchCase{"(?<y>a)\\k<y>", "aa", true},
                    MatchCase{"a{2,3}", "aaaa", false}, MatchCase{"#a b", "#a b", true},
                    MatchCase{"\\p{Letter}\\p{gc=Lu}", "\xC3\xA9\xC3\x89", true},
                    MatchCase{"\\p{General_Category=Uppercase_Letter}", "a", false},
                    MatchCase{"\\P{Lu}\\p{sc=Grek}", "a\xCE\xB1", true}));

TEST(EcmaRegex, RejectsWhatECMAScriptRejects) {
  for (const char* source :
       {"(?R)", "\\H",      "\\m",   "a{",     "a{2",       "}",       "]",    "a++",   "a**",
        "*a",   "(?>a)",    "(?|a)", "(?#c)",  "(?i)a",     "\\Qa\\E", "\\K",  "\\z",   "[a-]",
        "[(]",  "[a&&&b]",  "[b-a]", "\\k",    "\\kx",      "\\01",    "\\x4", "\\u12", "\\uD800",
        "\\c1", "(?<1a>x)", "\\p",   "(?=a)*", "[\\q{ab}]", "(a",      "a)",   "[a"}) {
    auto t = translate_ecma_regexp(source);
    ASSERT_FALSE(t.has_value()) << source << " -> " << t->text;
    EXPECT_EQ(t.error().kind, UrlPatternErrorKind::regex) << source;
  }
}

TEST(EcmaRegex, DeepNestingIsAnErrorNotACrash) {
  const std::string deep = std::string(100000, '[') + "a" + std::string(100000, ']');
  auto t = translate_ecma_regexp(deep);
  ASSERT_FALSE(t.has_value());
  EXPECT_EQ(t.error().kind, UrlPatternErrorKind::regex);
  auto p = translate_ecma_regexp(std::string(100000, '(') + std::string(100000, ')'));
  EXPECT_TRUE(p.has_value());  // groups are counted, not recursed; the engine limits nesting
  auto regex = CompiledRegex::compile(p->text, false);
  EXPECT_FALSE(regex.has_value());
}

TEST(EcmaRegex, CountsCapturingGroups) {
  auto t = translate_ecma_regexp("(?:a)(?<x>b)(?=c)");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->capture_groups, 1);
}

TEST(CompiledRegex, HostileBacktrackingFailsInsteadOfHanging) {
  auto regex = CompiledRegex::compile("^(?:(?:a|a)*)*b$", false);
  ASSERT_TRUE(regex.has_value());
  EXPECT_FALSE(regex->match(std::string(64, 'a')));
}

}  // namespace
}  // namespace velmo::url
