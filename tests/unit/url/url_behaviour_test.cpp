// Behaviour our callers depend on that the shared conformance vectors leave open: malformed
// UTF-8, very long input, our own addresses, the state-override entry point and the encode sets.

#include <gtest/gtest.h>

#include <string>

#include "velmo/url/url.h"

namespace {

using velmo::url::ParserState;
using velmo::url::PercentEncodeSet;
using velmo::url::Url;

struct HrefCase {
  std::string input;
  std::string href;  // empty: must fail
};

void expect_href(const std::vector<HrefCase>& cases) {
  for (const auto& c : cases) {
    const auto url = Url::parse(c.input);
    if (c.href.empty()) {
      EXPECT_FALSE(url) << c.input << " parsed as " << url->href();
      continue;
    }
    ASSERT_TRUE(url) << c.input << ": " << url.error().message;
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

TEST(UrlInvalidUtf8, BytesBecomeReplacementCharacters) {
  // A truncated sequence is one U+FFFD; a byte that can start nothing is one each.
  expect_href({
      {"https://h/\xFF", "https://h/%EF%BF%BD"},
      {"https://h/\xE2\x82x", "https://h/%EF%BF%BDx"},
      {"https://h/\xC0\x80", "https://h/%EF%BF%BD%EF%BF%BD"},
      {"https://h/\xED\xA0\x80", "https://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // a surrogate
      {"https://h/?q=\xF0\x9F", "https://h/?q=%EF%BF%BD"},
      {"https://h/#\x80", "https://h/#%EF%BF%BD"},
      {"https://u\xFE:p\xFE@h/", "https://u%EF%BF%BD:p%EF%BF%BD@h/"},
      {"sc://\xFF/", "sc://%EF%BF%BD/"},
      {"sc:\xFF", "sc:%EF%BF%BD"},
      {"https://h/\xE2\x82\xAC", "https://h/%E2%82%AC"},  // valid UTF-8 stays as it is
      {"https://\xFF/", ""},
      {"https://%FF/", ""},
      {"https://h\xC3/", ""},
  });
}

TEST(UrlControlBytes, NulAndControlsAreEncodedOrRejected) {
  expect_href({
      {std::string("https://h/a\0b", 13), "https://h/a%00b"},
      {std::string("https://h\0/", 11), ""},
      {"https://h/\x01?\x7F", "https://h/%01?%7F"},
      {"\x01 https://h/ \x1F", "https://h/"},
      {"ht\ttp://h/p\na\rth", "http://h/path"},
  });
}

TEST(UrlLongInput, ParsesWithoutLimits) {
  const std::string long_path(1 << 20, 'a');
  auto url = Url::parse("https://h/" + long_path + "?q");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname().size(), long_path.size() + 1);

  std::string climbing = "https://h/x";
  for (int i = 0; i < 100000; ++i) climbing += "/..";
  url = Url::parse(climbing);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/");

  const std::string label(200, 'a');
  url = Url::parse("https://" + label + ".example/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->hostname(), label + ".example");

  url = Url::parse("http://h:" + std::string(5000, '0') + "80/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->port(), "");
  EXPECT_FALSE(Url::parse("http://h:" + std::string(5000, '9') + "/"));
}

TEST(UrlOwnAddresses, ConfiguredAndPageAddresses) {
  auto dev = Url::parse("http://localhost:5173/");
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->href(), "http://localhost:5173/");
  EXPECT_EQ(dev->port(), "5173");
  EXPECT_EQ(dev->origin(), "http://localhost:5173");

  // User info and the default port: the port is dropped, the credentials stay out of the origin.
  auto page = Url::parse("HTTPS://user:secret@CRM.Example.com:443/Some/./Page/../x?y#z");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->href(), "https://user:secret@crm.example.com/Some/x?y#z");
  EXPECT_EQ(page->port(), "");
  EXPECT_FALSE(page->port_number());
  EXPECT_EQ(page->host(), "crm.example.com");
  EXPECT_EQ(page->origin(), "https://crm.example.com");

  auto other_port = Url::parse("https://crm.example.com:8443/");
  ASSERT_TRUE(other_port);
  EXPECT_EQ(other_port->origin(), "https://crm.example.com:8443");

  auto relative = Url::parse("assets/app.js", &*page);
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->href(), "https://user:secret@crm.example.com/Some/assets/app.js");
}

TEST(UrlRecord, PathSegmentsAndHostKinds) {
  auto url = Url::parse("https://[::1]/a//b/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host_record()->kind, velmo::url::HostKind::ipv6);
  EXPECT_EQ(url->path_segments(), (std::vector<std::string_view>{"a", "", "b", ""}));

  url = Url::parse("mailto:someone@example.com");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->has_opaque_path());
  EXPECT_FALSE(url->host_record());
  EXPECT_EQ(url->path_segments(), (std::vector<std::string_view>{"someone@example.com"}));

  url = Url::parse("http://0x7f.1/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host_record()->kind, velmo::url::HostKind::ipv4);
  EXPECT_EQ(url->hostname(), "127.0.0.1");
}

struct OverrideCase {
  std::string start;  // the record's address before
  ParserState state;
  std::string input;
  bool succeeds;
  std::string href;  // after
};

TEST(UrlStateOverride, ReportsFailureWhereTheParserFails) {
  const std::vector<OverrideCase> cases = {
      {"https://h/", ParserState::scheme_start, "wss:", true, "wss://h/"},
      {"https://h/", ParserState::scheme_start, "1x:", false, "https://h/"},
      {"https://h/", ParserState::scheme_start, "sc:", true, "https://h/"},  // no special switch
      {"https://h/", ParserState::hostname, "example.org", true, "https://example.org/"},
      {"https://h/", ParserState::hostname, "a:1", false, "https://h/"},
      {"https://h/", ParserState::hostname, "", false, "https://h/"},
      {"https://h/", ParserState::hostname, "a b", false, "https://h/"},
      {"https://h/", ParserState::host, "a:81", true, "https://a:81/"},
      {"https://h/", ParserState::port, "8080", true, "https://h:8080/"},
      {"https://h/", ParserState::port, "443", true, "https://h/"},
      {"https://h/", ParserState::port, "80x", true, "https://h:80/"},
      {"https://h/", ParserState::port, "x", false, "https://h/"},
      {"https://h/", ParserState::port, "65536", false, "https://h/"},
      {"https://h/", ParserState::path_start, "/a/%2e%2E/b?#", true, "https://h//b%3F%23"},
      {"https://h/", ParserState::query, "a b#c", true, "https://h/?a%20b%23c"},
      {"https://h/", ParserState::fragment, "a b", true, "https://h/#a%20b"},
      // States that read the base URL refuse to run without one.
      {"https://h/", ParserState::relative, "x", false, "https://h/"},
      {"https://h/", ParserState::relative_slash, "x", false, "https://h/"},
      {"https://h/", ParserState::special_relative_or_authority, "x", false, "https://h/"},
      {"https://h/", ParserState::no_scheme, "x", false, "https://h/"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.start);
    ASSERT_TRUE(url);
    const auto result = url->parse_with_override(c.input, c.state);
    EXPECT_EQ(result.has_value(), c.succeeds) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

TEST(UrlPercentEncode, SetsDifferWhereTheStandardSays) {
  const std::string probe = " \"#<>?`{}/:;=@[\\]^|$%&+,!'()~\x7F\xC3\xA9";
  struct Case {
    PercentEncodeSet set;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {PercentEncodeSet::c0_control, " \"#<>?`{}/:;=@[\\]^|$%&+,!'()~%7F%C3%A9"},
      {PercentEncodeSet::fragment, "%20%22#%3C%3E?%60{}/:;=@[\\]^|$%&+,!'()~%7F%C3%A9"},
      {PercentEncodeSet::query, "%20%22%23%3C%3E?`{}/:;=@[\\]^|$%&+,!'()~%7F%C3%A9"},
      {PercentEncodeSet::special_query, "%20%22%23%3C%3E?`{}/:;=@[\\]^|$%&+,!%27()~%7F%C3%A9"},
      {PercentEncodeSet::path, "%20%22%23%3C%3E%3F%60%7B%7D/:;=@[\\]%5E|$%&+,!'()~%7F%C3%A9"},
      {PercentEncodeSet::userinfo,
       "%20%22%23%3C%3E%3F%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%5E%7C$%&+,!'()~%7F%C3%A9"},
      {PercentEncodeSet::component,
       "%20%22%23%3C%3E%3F%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%5E%7C%24%25%26%2B%2C!'()~%7F%C3%A9"},
      {PercentEncodeSet::form_urlencoded,
       "%20%22%23%3C%3E%3F%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%5E%7C%24%25%26%2B%2C%21%27%28%29%7E%"
       "7F%C3%A9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(velmo::url::percent_encode(probe, c.set), c.expected) << static_cast<int>(c.set);
}

}  // namespace
