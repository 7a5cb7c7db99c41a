// The domain-to-ASCII vectors of the shared conformance data, run through the host of a special
// URL ("https://<input>/") and of a host setter, as the vectors are meant to be used.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using url_test::Vector;
using velmo::url::Url;

const std::map<std::string, std::string>& known_failures() {
  // libidn2 applies IDNA2008 rules (hyphen placement, DNS label length, its older Unicode
  // tables and its disallowed symbols) on top of the UTS #46 mapping that the standard asks for.
  static const std::map<std::string, std::string> list = {
      {"a\u2020--", "libidn2 rejects \"--\" in the third and fourth position"},
      {"-\u2020", "libidn2 rejects a label that begins with a hyphen"},
      {"x01234567890123456789012345678901234567890123456789012345678901\u2020",
       "libidn2 always enforces the 63-octet label limit"},
      {"www.lookout\u2027net", "U+2027 is disallowed by IDNA2008"},
      {"look\u180eout.net", "libidn2 rejects U+180E instead of ignoring it"},
      {"look\u206bout.net", "libidn2 rejects U+206B instead of ignoring it"},
      {"\u2665.net", "symbols are disallowed by IDNA2008"},
      {"\u04c0.com", "libidn2 does not map U+04C0"},
      {"\U0002f868.com", "libidn2 does not map the CJK compatibility ideograph"},
      {"\u2183.com", "libidn2 does not map U+2183"},
      {"\u1e9e.com", "libidn2 does not map capital sharp s"},
      {"\u1e9e.foo.com", "libidn2 does not map capital sharp s"},
  };
  return list;
}

class ToAsciiData : public testing::TestWithParam<Vector> {};

TEST_P(ToAsciiData, ConvertsHost) {
  const nlohmann::json& v = GetParam().data;
  const std::string input = v.at("input").get<std::string>();
  if (auto it = known_failures().find(input); it != known_failures().end())
    GTEST_SKIP() << "known failure: " << it->second;
  const bool fails = v.at("output").is_null();

  const auto url = Url::parse("https://" + input + "/x");
  if (fails) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
  } else {
    const std::string output = v.at("output").get<std::string>();
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(url->host(), output);
    EXPECT_EQ(url->hostname(), output);
    EXPECT_EQ(url->pathname(), "/x");
    EXPECT_EQ(url->href(), "https://" + output + "/x");
  }

  auto target = Url::parse("https://x/x");
  ASSERT_TRUE(target);
  target->set_host(input);
  EXPECT_EQ(target->host(), fails ? "x" : v.at("output").get<std::string>());
  target = Url::parse("https://x/x");
  target->set_hostname(input);
  EXPECT_EQ(target->hostname(), fails ? "x" : v.at("output").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAsciiData,
                         testing::ValuesIn(url_test::load_object_vectors("resources/toascii.json")),
                         url_test::input_case_name);

}  // namespace
