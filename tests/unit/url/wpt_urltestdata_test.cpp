// Every parsing vector of the conformance data: failures must fail, the rest must give
// every getter exactly.

#include <gtest/gtest.h>

#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using url_test::Vector;
using velmo::url::Url;

// Keyed by input.
const url_test::KnownFailures kKnownFailures = {};

void check(const nlohmann::json& v) {
  const std::string input = v.at("input").get<std::string>();
  std::optional<Url> base;
  if (v.contains("base") && v.at("base").is_string()) {
    auto parsed_base = Url::parse(v.at("base").get<std::string>());
    ASSERT_TRUE(parsed_base) << "base does not parse: " << parsed_base.error().message;
    base = std::move(*parsed_base);
  }
  const auto url = Url::parse(input, base ? &*base : nullptr);
  if (v.value("failure", false)) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
    return;
  }
  ASSERT_TRUE(url) << url.error().message;
  EXPECT_EQ(url->href(), v.at("href").get<std::string>());
  if (v.contains("origin")) {
    EXPECT_EQ(url->origin(), v.at("origin").get<std::string>());
  }
  EXPECT_EQ(url->protocol(), v.at("protocol").get<std::string>());
  EXPECT_EQ(url->username(), v.at("username").get<std::string>());
  EXPECT_EQ(url->password(), v.at("password").get<std::string>());
  EXPECT_EQ(url->host(), v.at("host").get<std::string>());
  EXPECT_EQ(url->hostname(), v.at("hostname").get<std::string>());
  EXPECT_EQ(url->port(), v.at("port").get<std::string>());
  EXPECT_EQ(url->pathname(), v.at("pathname").get<std::string>());
  EXPECT_EQ(url->search(), v.at("search").get<std::string>());
  EXPECT_EQ(url->hash(), v.at("hash").get<std::string>());

  // The serialisation must read back as itself.
  const auto again = Url::parse(url->href());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->href(), url->href());
}

class UrlTestData : public testing::TestWithParam<Vector> {};

TEST_P(UrlTestData, Parses) {
  const nlohmann::json& v = GetParam().data;
  url_test::check_vector(kKnownFailures, v.at("input").get<std::string>(), [&] { check(v); });
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData,
                         testing::ValuesIn(url_test::load_object_vectors("url/urltestdata.json")),
                         url_test::input_case_name);

}  // namespace
