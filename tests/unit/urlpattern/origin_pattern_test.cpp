// The CRM origin pattern as the admission check uses it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "velmo/url/pattern/url_pattern.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace {

constexpr std::string_view kRoot = "https://crm.example.com/";

struct AddressCase {
  const char* address;
  bool admitted;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.address << (c.admitted ? " admitted" : " refused");
}

class CrmOriginTest : public testing::TestWithParam<AddressCase> {
 protected:
  static void SetUpTestSuite() {
    auto compiled = compile_origin_pattern(kRoot);
    ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
    pattern_ = new UrlPattern(std::move(*compiled));
  }
  static void TearDownTestSuite() {
    delete pattern_;
    pattern_ = nullptr;
  }
  static inline UrlPattern* pattern_ = nullptr;
};

TEST_P(CrmOriginTest, AdmitsOnlyTheOrigin) {
  ASSERT_NE(pattern_, nullptr);
  const AddressCase& c = GetParam();
  auto url = Url::parse(c.address);
  ASSERT_TRUE(url.has_value()) << c.address;
  EXPECT_EQ(pattern_->test(*url), c.admitted) << c.address;
  // The string form goes through the same parser and must agree.
  EXPECT_EQ(pattern_->test(std::string_view(c.address)), c.admitted) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CrmOriginTest,
    testing::Values(AddressCase{"https://crm.example.com/", true},
                    AddressCase{"https://crm.example.com", true},
                    AddressCase{"https://crm.example.com/deals/42?tab=notes#top", true},
                    AddressCase{"https://crm.example.com/?", true},
                    AddressCase{"https://crm.example.com/a/b/c/", true},
                    AddressCase{"https://CRM.Example.COM/x", true},
                    AddressCase{"https://crm.example.com:443/deals", true},
                    AddressCase{"https://user:secret@crm.example.com/", true},
                    AddressCase{"https://user@crm.example.com/deals", true},
                    AddressCase{"http://crm.example.com/", false},
                    AddressCase{"wss://crm.example.com/", false},
                    AddressCase{"https://crm.example.com:8443/", false},
                    AddressCase{"https://crm.example.com:80/", false},
                    AddressCase{"https://other.example.com/", false},
                    AddressCase{"https://app.crm.example.com/", false},
                    AddressCase{"https://example.com/", false},
                    AddressCase{"https://crm.example.com.evil.test/", false},
                    AddressCase{"https://evil.test/crm.example.com/", false},
                    AddressCase{"https://crm.example.co/", false}));

TEST(CrmOriginPattern, ComponentsAreTheWidenedOrigin) {
  auto p = compile_origin_pattern(kRoot);
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(p->protocol().pattern_string(), "https");
  EXPECT_EQ(p->username().pattern_string(), "*");
  EXPECT_EQ(p->password().pattern_string(), "*");
  EXPECT_EQ(p->hostname().pattern_string(), "crm.example.com");
  EXPECT_EQ(p->port().pattern_string(), "");
  EXPECT_EQ(p->pathname().pattern_string(), "*");
  EXPECT_EQ(p->search().pattern_string(), "*");
  EXPECT_EQ(p->hash().pattern_string(), "*");
  EXPECT_EQ(p->hostname().regexp_text(), "^crm\\.example\\.com$");
  EXPECT_EQ(p->pathname().regexp_text(), "^(.*)$");
  EXPECT_EQ(p->pathname().group_names(), std::vector<std::string>{"0"});
  // Nothing in this pattern needs the regex engine.
  for (const Component* c : {&p->protocol(), &p->username(), &p->password(), &p->hostname(),
                             &p->port(), &p->pathname(), &p->search(), &p->hash()}) {
    EXPECT_FALSE(c->uses_engine()) << c->pattern_string();
  }
}

TEST(CrmOriginPattern, ExplicitDefaultPortCompilesTheSame) {
  auto plain = compile_origin_pattern(kRoot);
  auto with_port = compile_origin_pattern("https://crm.example.com:443/");
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(with_port.has_value());
  for (auto getter :
       {&UrlPattern::protocol, &UrlPattern::username, &UrlPattern::password, &UrlPattern::hostname,
        &UrlPattern::port, &UrlPattern::pathname, &UrlPattern::search, &UrlPattern::hash}) {
    EXPECT_EQ(((*plain).*getter)().pattern_string(), ((*with_port).*getter)().pattern_string());
    EXPECT_EQ(((*plain).*getter)().regexp_text(), ((*with_port).*getter)().regexp_text());
  }
}

TEST(CrmOriginPattern, LongerPathStaysExact) {
  auto p = compile_origin_pattern("https://crm.example.com/app");
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(p->pathname().pattern_string(), "/app");
  EXPECT_TRUE(p->test(std::string_view("https://crm.example.com/app")));
  EXPECT_TRUE(p->test(std::string_view("https://crm.example.com/app?x=1#y")));
  EXPECT_FALSE(p->test(std::string_view("https://crm.example.com/app/")));
  EXPECT_FALSE(p->test(std::string_view("https://crm.example.com/apps")));
  EXPECT_FALSE(p->test(std::string_view("https://crm.example.com/")));
}

TEST(CrmOriginPattern, TextWithoutProtocolNeedsABase) {
  for (std::string_view text : {"/only/path", "", "crm.example.com"}) {
    auto p = compile_origin_pattern(text);
    ASSERT_FALSE(p.has_value()) << text;
    EXPECT_EQ(p.error().kind, UrlPatternErrorKind::base_url_required) << text;
  }
}

TEST(CrmOriginPattern, PatternsCompiledSeparatelyAgree) {
  // The grant table compiles its own copy per command; every copy must judge alike.
  auto a = compile_origin_pattern(kRoot);
  auto b = compile_origin_pattern(kRoot);
  ASSERT_TRUE(a && b);
  auto url = Url::parse("https://crm.example.com/deals/42?tab=notes");
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(a->test(*url));
  EXPECT_TRUE(b->test(*url));
}

}  // namespace
}  // namespace velmo::url
