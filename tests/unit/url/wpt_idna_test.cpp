// The UTS #46 vectors of the shared conformance data, run through the host of a special URL.
// Vectors libidn2 does not meet are listed with a reason in idna_known_failures.tsv.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using url_test::Vector;
using velmo::url::Url;

const std::map<std::string, std::string>& known_failures() {
  static const std::map<std::string, std::string> list = [] {
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/tests/unit/url/idna_known_failures.tsv");
    std::string line;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      out.emplace(nlohmann::json::parse(line.substr(0, tab)).get<std::string>(),
                  line.substr(tab + 1));
    }
    return out;
  }();
  return list;
}

std::vector<Vector> vectors() {
  std::vector<Vector> out = url_test::load_object_vectors("resources/IdnaTestV2.json");
  // An empty host cannot be put into an address, so that vector says nothing here.
  std::erase_if(out, [](const Vector& v) { return v.data.at("input") == ""; });
  return out;
}

class IdnaData : public testing::TestWithParam<Vector> {};

TEST_P(IdnaData, ConvertsHost) {
  const nlohmann::json& v = GetParam().data;
  const std::string input = v.at("input").get<std::string>();
  if (auto it = known_failures().find(input); it != known_failures().end())
    GTEST_SKIP() << "known failure: " << it->second;

  const auto url = Url::parse("https://" + input + "/x");
  if (v.at("output").is_null()) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
    return;
  }
  const std::string output = v.at("output").get<std::string>();
  ASSERT_TRUE(url) << url.error().message;
  EXPECT_EQ(url->host(), output);
  EXPECT_EQ(url->pathname(), "/x");
  EXPECT_EQ(url->href(), "https://" + output + "/x");
}

INSTANTIATE_TEST_SUITE_P(Wpt, IdnaData, testing::ValuesIn(vectors()), url_test::input_case_name);

}  // namespace
