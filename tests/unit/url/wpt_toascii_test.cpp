// The domain-to-ASCII vectors of the conformance data, run through the host of a special
// URL ("https://<input>/") and of a host setter, as the vectors are meant to be used.

#include <gtest/gtest.h>

#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using url_test::Vector;
using velmo::url::Url;

// Keyed by input. Each is newer Unicode data in the vectors than in ICU 72 (Unicode 15.0), the
// ICU of Debian 12.
const url_test::KnownFailures kKnownFailures = {
    {"look\u180eout.net", "UTS #46 16.0 ignores U+180E, which ICU 72 refuses"},
    {"look\u206bout.net", "UTS #46 16.0 ignores U+206B, which ICU 72 refuses"},
    {"\u04c0.com", "UTS #46 16.0 maps U+04C0 to U+04CF, which ICU 72 refuses"},
    {"\U0002f868.com",
     "UTS #46 16.0 maps the CJK compatibility ideograph U+2F868, which ICU 72 refuses"},
    {"\u2183.com", "UTS #46 16.0 maps U+2183 to U+2184, which ICU 72 refuses"},
    {"\u1e9e.com", "UTS #46 15.1 maps U+1E9E to U+00DF; ICU 72 maps it to \"ss\""},
    {"\u1e9e.foo.com", "UTS #46 15.1 maps U+1E9E to U+00DF; ICU 72 maps it to \"ss\""},
};

void check(const nlohmann::json& v) {
  const std::string input = v.at("input").get<std::string>();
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

class ToAsciiData : public testing::TestWithParam<Vector> {};

TEST_P(ToAsciiData, ConvertsHost) {
  const nlohmann::json& v = GetParam().data;
  url_test::check_vector(kKnownFailures, v.at("input").get<std::string>(), [&] { check(v); });
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAsciiData,
                         testing::ValuesIn(url_test::load_object_vectors("url/toascii.json")),
                         url_test::input_case_name);

}  // namespace
