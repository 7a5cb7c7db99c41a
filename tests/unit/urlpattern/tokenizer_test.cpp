#include "velmo/url/pattern/tokenizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "velmo/url/pattern/part_parser.h"

namespace velmo::url {
namespace {

// Tokens written compactly: kind letter and value, e.g. "c/ nfoo r\\d+ *".
std::string describe(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::open: out += '{'; break;
      case TokenKind::close: out += '}'; break;
      case TokenKind::regexp: out += "r" + t.value; break;
      case TokenKind::name: out += "n" + t.value; break;
      case TokenKind::character: out += "c" + t.value; break;
      case TokenKind::escaped_char: out += "e" + t.value; break;
      case TokenKind::other_modifier: out += "m" + t.value; break;
      case TokenKind::asterisk: out += '*'; break;
      case TokenKind::end: out += '$'; break;
      case TokenKind::invalid_char: out += "x" + t.value; break;
    }
  }
  return out;
}

struct TokenCase {
  const char* input;
  const char* strict;  // nullptr: strict fails
  const char* lenient;
};

// One printable line per case, for the test's name.
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << '"';
  for (unsigned char ch : std::string_view(c.input)) {
    if (ch >= 0x20 && ch < 0x7F) {
      *os << ch;
    } else {
      *os << "\\x" << std::hex << static_cast<int>(ch) << std::dec;
    }
  }
  *os << '"';
}

class TokenizeTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, ProducesTokens) {
  const TokenCase& c = GetParam();
  auto strict = tokenize(c.input, TokenizePolicy::strict);
  if (c.strict == nullptr) {
    ASSERT_FALSE(strict.has_value()) << c.input;
    EXPECT_EQ(strict.error().kind, UrlPatternErrorKind::tokenizer);
  } else {
    ASSERT_TRUE(strict.has_value()) << c.input << ": " << strict.error().message;
    EXPECT_EQ(describe(*strict), c.strict);
  }
  auto lenient = tokenize(c.input, TokenizePolicy::lenient);
  ASSERT_TRUE(lenient.has_value());
  EXPECT_EQ(describe(*lenient), c.lenient);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeTest,
    testing::Values(TokenCase{"", "$", "$"}, TokenCase{"/a", "c/ ca $", "c/ ca $"},
                    TokenCase{"/:id(\\d+)?", "c/ nid r\\d+ m? $", "c/ nid r\\d+ m? $"},
                    TokenCase{"{x}*+", "{ cx } * m+ $", "{ cx } * m+ $"},
                    TokenCase{"\\:a", "e: ca $", "e: ca $"},
                    TokenCase{":caf\xC3\xA9", "ncaf\xC3\xA9 $", "ncaf\xC3\xA9 $"},
                    TokenCase{":$_9", "n$_9 $", "n$_9 $"},
                    TokenCase{"((?:a))", "r(?:a) $", "r(?:a) $"},
                    // malformed pieces
                    TokenCase{"a\\", nullptr, "ca x\\ $"}, TokenCase{":", nullptr, "x: $"},
                    TokenCase{":9", nullptr, "x: c9 $"}, TokenCase{"()", nullptr, "x( c) $"},
                    TokenCase{"(?a)", nullptr, "x( m? ca c) $"},
                    TokenCase{"(a(b))", nullptr, "x( ca rb c) $"},
                    TokenCase{"(a", nullptr, "x( ca $"},
                    TokenCase{"(\xC3\xA9)", nullptr, "x( c\xC3\xA9 c) $"}));

TEST(TokenizeErrors, CarryKindAndPosition) {
  struct Case {
    const char* input;
    TokenizerErrorKind kind;
    std::size_t position;
  } cases[] = {
      {"/a\\", TokenizerErrorKind::trailing_backslash, 2},
      {"/x/:", TokenizerErrorKind::invalid_name, 3},
      {"/x(", TokenizerErrorKind::invalid_regexp, 2},
      {"/(a(b))", TokenizerErrorKind::invalid_regexp, 1},
  };
  for (const Case& c : cases) {
    auto r = tokenize(c.input, TokenizePolicy::strict);
    ASSERT_FALSE(r.has_value()) << c.input;
    EXPECT_EQ(r.error().tokenizer_kind, c.kind) << c.input;
    EXPECT_EQ(r.error().position, c.position) << c.input;
  }
}

TEST(PatternParser, RejectsBadGrammar) {
  const EncodingCallback identity = [](std::string_view v) -> PatternResult<std::string> {
    return std::string(v);
  };
  for (const char* input : {"?", "/{a", "/a}", "/:a/:a", "{a{b}}", "{:a(b)}}"}) {
    auto parts = parse_pattern_string(input, PartOptions::pathname(), identity);
    ASSERT_FALSE(parts.has_value()) << input;
    EXPECT_EQ(parts.error().kind, UrlPatternErrorKind::parser) << input;
  }
}

TEST(PatternParser, BuildsParts) {
  const EncodingCallback identity = [](std::string_view v) -> PatternResult<std::string> {
    return std::string(v);
  };
  auto parts = parse_pattern_string("/books/:id(\\d+)?{-:rev}*", PartOptions::pathname(), identity);
  ASSERT_TRUE(parts.has_value()) << parts.error().message;
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0], (Part{PartKind::fixed_text, "/books", PartModifier::none}));
  EXPECT_EQ((*parts)[1], (Part{PartKind::regexp, "\\d+", PartModifier::optional, "id", "/", ""}));
  EXPECT_EQ((*parts)[2],
            (Part{PartKind::segment_wildcard, "", PartModifier::zero_or_more, "rev", "-", ""}));
}

}  // namespace
}  // namespace velmo::url
