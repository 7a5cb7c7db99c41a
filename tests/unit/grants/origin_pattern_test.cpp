#include <gtest/gtest.h>

#include <string>

#include "config/origin_patterns.h"
#include "velmo/url/pattern/url_pattern.h"
#include "velmo/url/url.h"

namespace {

using orvanel::config::crm_host;
using orvanel::config::parse_crm_origin_pattern;
using velmo::ipc::parse_remote_origin_pattern;
using velmo::ipc::RemoteOriginPattern;

// "{crm}" stands for the configured CRM host, so the cases hold for any deployment.
std::string with_host(std::string_view text) {
  std::string out(text);
  if (const auto at = out.find("{crm}"); at != std::string::npos) out.replace(at, 5, crm_host());
  return out;
}

bool accepts(const RemoteOriginPattern& pattern, std::string_view address) {
  const auto url = velmo::url::Url::parse(with_host(address));
  EXPECT_TRUE(url.has_value()) << address;
  return url && velmo::ipc::test_remote_origin(pattern, *url);
}

TEST(CrmOriginPattern, AcceptsEveryPageOfTheHostOverHttpsOnly) {
  const auto pattern = parse_crm_origin_pattern();
  ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
  EXPECT_EQ(pattern->source, with_host("https://{crm}/"));

  const struct {
    const char* address;
    bool expected;
  } cases[] = {
      {"https://{crm}/", true},
      {"https://{crm}", true},
      {"https://{crm}/deals/42?tab=notes#top", true},
      {"https://{crm}:443/deals", true},
      {"https://user:secret@{crm}/", true},
      {"https://user@{crm}/", true},
      {"http://{crm}/", false},
      {"https://{crm}:8443/", false},
      {"https://{crm}:80/", false},
      {"wss://{crm}/", false},
      {"https://app.{crm}/", false},
      {"https://{crm}.evil.test/", false},
      {"https://other.test/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepts(*pattern, c.address), c.expected) << c.address;

  // The parent domain, where the host has one.
  const std::string host(crm_host());
  if (const auto dot = host.find('.');
      dot != std::string::npos && host.find('.', dot + 1) != std::string::npos) {
    EXPECT_FALSE(accepts(*pattern, "https://" + host.substr(dot + 1) + "/"));
  }
}

TEST(CrmOriginPattern, EveryParseCompilesItsOwnPattern) {
  const auto first = parse_crm_origin_pattern();
  const auto second = parse_crm_origin_pattern();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->compiled, second->compiled);
  // A copy shares the compiled pattern instead of compiling again.
  const RemoteOriginPattern copy = *first;
  EXPECT_EQ(copy.compiled, first->compiled);
  EXPECT_EQ(first->compiled.use_count(), 2);
}

// Sharing is by text: a text compiled before hands back the same pattern, while a text that only
// compiles alike keeps its own (each grant keeps the source it was given).
TEST(OriginPatternInterner, SharesOnePatternPerText) {
  velmo::ipc::OriginPatternInterner interner;
  const auto a = interner.intern(with_host("https://{crm}/"));
  const auto b = interner.intern(with_host("https://{crm}/"));
  const auto port = interner.intern(with_host("https://{crm}:443/"));
  ASSERT_TRUE(a && b && port);
  EXPECT_EQ(a->compiled, b->compiled);
  EXPECT_EQ(b->source, with_host("https://{crm}/"));
  EXPECT_NE(port->compiled, a->compiled);
  EXPECT_EQ(port->source, with_host("https://{crm}:443/"));
  EXPECT_TRUE(accepts(*b, "https://{crm}/deals"));

  // A text that fails keeps failing with the parser's error; nothing half-made is kept.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto bad = interner.intern("/deals");
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().message.starts_with("base URL required")) << bad.error().message;
  }
}

TEST(CrmOriginPattern, ExplicitDefaultPortCompilesTheSame) {
  const auto plain = parse_remote_origin_pattern(with_host("https://{crm}/"));
  const auto with_port = parse_remote_origin_pattern(with_host("https://{crm}:443/"));
  ASSERT_TRUE(plain && with_port);
  EXPECT_EQ(with_port->source, with_host("https://{crm}:443/"));
  const auto& a = *plain->compiled;
  const auto& b = *with_port->compiled;
  EXPECT_EQ(a.protocol().pattern_string(), b.protocol().pattern_string());
  EXPECT_EQ(a.hostname().pattern_string(), b.hostname().pattern_string());
  EXPECT_EQ(a.port().pattern_string(), "");
  EXPECT_EQ(b.port().pattern_string(), "");
  EXPECT_EQ(a.pathname().pattern_string(), b.pathname().pattern_string());
}

TEST(CrmOriginPattern, LongerPathStaysExact) {
  const auto pattern = parse_remote_origin_pattern(with_host("https://{crm}/app"));
  ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
  EXPECT_TRUE(accepts(*pattern, "https://{crm}/app"));
  EXPECT_TRUE(accepts(*pattern, "https://{crm}/app?x=1#y"));
  EXPECT_FALSE(accepts(*pattern, "https://{crm}/app/deals"));
  EXPECT_FALSE(accepts(*pattern, "https://{crm}/"));
}

TEST(CrmOriginPattern, PathOnlyTextNeedsABase) {
  const auto pattern = parse_remote_origin_pattern("/deals");
  ASSERT_FALSE(pattern.has_value());
  EXPECT_TRUE(pattern.error().message.starts_with("base URL required")) << pattern.error().message;
}

TEST(MainWindowPattern, MatchesMainOnly) {
  const auto pattern = orvanel::config::parse_main_window_pattern();
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ(pattern->source(), "main");
  EXPECT_TRUE(velmo::ipc::match_window_label(*pattern, "main"));
  for (const char* label : {"Main", "MAIN", " main", "main ", "mai", "main2", "xmain", ""}) {
    EXPECT_FALSE(velmo::ipc::match_window_label(*pattern, label)) << '"' << label << '"';
  }
}

}  // namespace
