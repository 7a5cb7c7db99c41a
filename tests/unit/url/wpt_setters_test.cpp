// The setter vectors of the conformance data: each sets one attribute on a parsed URL and
// checks the getters named in "expected".

#include <gtest/gtest.h>

#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using velmo::url::Url;

struct Vector {
  std::string setter;
  size_t index;
  nlohmann::json data;
};

void PrintTo(const Vector& v, std::ostream* os) {
  *os << v.data.dump();
}

// Keyed by "<setter> <href> <new_value>".
const url_test::KnownFailures kKnownFailures = {};

std::vector<Vector> vectors() {
  std::vector<Vector> out;
  const nlohmann::json all = url_test::load_vectors("url/setters_tests.json");
  for (const auto& [setter, cases] : all.items()) {
    if (setter == "comment") continue;
    for (size_t i = 0; i < cases.size(); ++i) out.push_back({setter, i, cases[i]});
  }
  return out;
}

void apply(Url& url, const std::string& setter, const std::string& value) {
  if (setter == "href")
    (void)url.set_href(value);
  else if (setter == "protocol")
    url.set_protocol(value);
  else if (setter == "username")
    url.set_username(value);
  else if (setter == "password")
    url.set_password(value);
  else if (setter == "host")
    url.set_host(value);
  else if (setter == "hostname")
    url.set_hostname(value);
  else if (setter == "port")
    url.set_port(value);
  else if (setter == "pathname")
    url.set_pathname(value);
  else if (setter == "search")
    url.set_search(value);
  else if (setter == "hash")
    url.set_hash(value);
  else
    FAIL() << "unknown setter " << setter;
}

std::string get(const Url& url, const std::string& getter) {
  if (getter == "href") return url.href();
  if (getter == "origin") return url.origin();
  if (getter == "protocol") return url.protocol();
  if (getter == "username") return url.username();
  if (getter == "password") return url.password();
  if (getter == "host") return url.host();
  if (getter == "hostname") return url.hostname();
  if (getter == "port") return url.port();
  if (getter == "pathname") return url.pathname();
  if (getter == "search") return url.search();
  if (getter == "hash") return url.hash();
  ADD_FAILURE() << "unknown getter " << getter;
  return {};
}

class SetterData : public testing::TestWithParam<Vector> {};

void check(const Vector& v, const std::string& href, const std::string& value) {
  auto url = Url::parse(href);
  ASSERT_TRUE(url) << url.error().message;
  apply(*url, v.setter, value);
  for (const auto& [getter, expected] : v.data.at("expected").items())
    EXPECT_EQ(get(*url, getter), expected.get<std::string>()) << getter;
}

TEST_P(SetterData, Sets) {
  const Vector& v = GetParam();
  const std::string href = v.data.at("href").get<std::string>();
  const std::string value = v.data.at("new_value").get<std::string>();
  url_test::check_vector(kKnownFailures, v.setter + " " + href + " " + value,
                         [&] { check(v, href, value); });
}

INSTANTIATE_TEST_SUITE_P(Wpt, SetterData, testing::ValuesIn(vectors()),
                         [](const testing::TestParamInfo<Vector>& info) {
                           return info.param.setter + "_" +
                                  url_test::case_name(
                                      info.param.index,
                                      info.param.data.at("href").get<std::string>() + " " +
                                          info.param.data.at("new_value").get<std::string>());
                         });

}  // namespace
