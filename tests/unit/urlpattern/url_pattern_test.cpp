// What the conformance vectors leave out: error kinds, hostile bytes, concurrent tests.
#include "velmo/url/pattern/url_pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "velmo/url/url.h"

namespace velmo::url {
namespace {

TEST(UrlPatternErrors, CarryTheirKind) {
  struct Case {
    const char* input;
    std::optional<const char*> base;
    UrlPatternErrorKind kind;
  } cases[] = {
      {"/books/:id", std::nullopt, UrlPatternErrorKind::base_url_required},
      {"https://example.com/(a", std::nullopt, UrlPatternErrorKind::tokenizer},
      {"https://example.com/:", std::nullopt, UrlPatternErrorKind::tokenizer},
      {"https://example.com/{a", std::nullopt, UrlPatternErrorKind::parser},
      {"https://example.com/:a/:a", std::nullopt, UrlPatternErrorKind::parser},
      {"https://example.com/(\\m)", std::nullopt, UrlPatternErrorKind::regex},
      {"https://example.com/([a-)", std::nullopt, UrlPatternErrorKind::regex},
      {"https://bad host/", std::nullopt, UrlPatternErrorKind::url},
      {"https://example.com:99999/", std::nullopt, UrlPatternErrorKind::url},
      {"/a", "not a url", UrlPatternErrorKind::url},
  };
  for (const Case& c : cases) {
    auto p = UrlPattern::create(c.input, c.base);
    ASSERT_FALSE(p.has_value()) << c.input;
    EXPECT_EQ(p.error().kind, c.kind) << c.input << ": " << p.error().message;
    EXPECT_FALSE(p.error().message.empty()) << c.input;
    EXPECT_NE(p.error().to_error().message.find(p.error().message), std::string::npos);
  }
}

TEST(UrlPatternErrors, TokenizerErrorNamesPosition) {
  auto p = UrlPattern::create("https://example.com/x(a");
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().tokenizer_kind, TokenizerErrorKind::invalid_regexp);
  EXPECT_EQ(p.error().position, 2u);  // within the pathname "/x(a"
  EXPECT_NE(p.error().message.find("pathname"), std::string::npos) << p.error().message;
}

TEST(UrlPatternInput, InvalidUtf8IsReadAsReplacementCharacter) {
  // "\xFF" cannot be UTF-8; like a browser's string conversion it becomes U+FFFD.
  auto p = UrlPattern::create("https://example.com/a\xFF");
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(p->pathname().pattern_string(), "/a%EF%BF%BD");
  EXPECT_TRUE(p->test(std::string_view("https://example.com/a\xFF")));
  EXPECT_TRUE(p->test(std::string_view("https://example.com/a\xEF\xBF\xBD")));
  EXPECT_FALSE(p->test(std::string_view("https://example.com/a")));

  for (std::string_view hostile :
       {std::string_view("\xC0\x80", 2), std::string_view("(\xED\xA0\x80)", 5),
        std::string_view(":\xF4\x90\x80\x80", 5), std::string_view("\0:\0", 3)}) {
    (void)UrlPattern::create(hostile, "https://example.com/");
    (void)compile_origin_pattern(hostile);
  }
}

TEST(UrlPatternInput, DictionaryWithBaseBesideItIsAnError) {
  auto p = UrlPattern::create(UrlPatternInit{});
  ASSERT_TRUE(p.has_value());
  UrlPatternInit input;
  input.pathname = "/x";
  EXPECT_FALSE(p->test(input, "https://example.com/").has_value());
  EXPECT_FALSE(p->exec(input, "https://example.com/").has_value());
  auto ok = p->test(input);
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(*ok);
}

TEST(UrlPatternExec, ReportsGroupsByName) {
  auto p = UrlPattern::create("https://:sub.example.com/deals/:id(\\d+)/{:tab}?");
  ASSERT_TRUE(p.has_value()) << p.error().message;
  auto r = p->exec("https://eu.example.com/deals/42/");
  ASSERT_TRUE(r.has_value());
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(r->hostname.groups, (Groups{{"sub", "eu"}}));
  EXPECT_EQ(r->pathname.groups, (Groups{{"id", "42"}, {"tab", std::nullopt}}));
  EXPECT_FALSE(p->exec("https://eu.example.com/deals/x/").has_value());
}

TEST(UrlPatternConcurrency, TestsFromManyThreadsAgree) {
  auto p = UrlPattern::create("https://crm.example.com/deals/:id(\\d+)");
  ASSERT_TRUE(p.has_value());
  auto yes = Url::parse("https://crm.example.com/deals/42");
  auto no = Url::parse("https://crm.example.com/deals/x");
  ASSERT_TRUE(yes && no);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (!p->test(*yes) || p->test(*no)) wrong.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace velmo::url
