// The UTS #46 vectors of the conformance data, run through the host of a special URL.
// Vectors ICU does not meet are listed with a reason in idna_known_failures.tsv.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "velmo/url/url.h"
#include "wpt_data.h"

namespace {

using url_test::Vector;
using velmo::url::Url;

// Keyed by input.
const url_test::KnownFailures& known_failures() {
  static const url_test::KnownFailures list = [] {
    const std::string path =
        std::string(VELMO_SOURCE_DIR) + "/tests/unit/url/idna_known_failures.tsv";
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      std::abort();
    }
    url_test::KnownFailures out;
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
  std::vector<Vector> out = url_test::load_object_vectors("url/IdnaTestV2.json");
  // An empty host cannot be put into an address, so that vector says nothing here.
  std::erase_if(out, [](const Vector& v) { return v.data.at("input") == ""; });
  return out;
}

void check(const nlohmann::json& v) {
  const auto url = Url::parse("https://" + v.at("input").get<std::string>() + "/x");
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

class IdnaData : public testing::TestWithParam<Vector> {};

TEST_P(IdnaData, ConvertsHost) {
  const nlohmann::json& v = GetParam().data;
  url_test::check_vector(known_failures(), v.at("input").get<std::string>(), [&] { check(v); });
}

INSTANTIATE_TEST_SUITE_P(Wpt, IdnaData, testing::ValuesIn(vectors()), url_test::input_case_name);

}  // namespace
