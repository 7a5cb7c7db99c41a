// Runs every vector of the URL-pattern conformance data against UrlPattern.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/url/wpt_data.h"
#include "velmo/url/pattern/url_pattern.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace {

using nlohmann::json;

constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// Keyed by pattern and inputs (vector_key).
const url_test::KnownFailures kKnownFailures = {};

struct Vector {
  std::size_t index;
  json entry;
};

void PrintTo(const Vector& v, std::ostream* os) {
  *os << v.entry["pattern"].dump() << " "
      << (v.entry.contains("inputs") ? v.entry["inputs"].dump() : "");
}

std::string vector_key(const json& entry) {
  return entry["pattern"].dump() + " " + (entry.contains("inputs") ? entry["inputs"].dump() : "-");
}

std::vector<Vector> load_vectors() {
  const json data = url_test::load_vectors("urlpattern/urlpatterntestdata.json");
  std::vector<Vector> vectors;
  for (std::size_t i = 0; i < data.size(); ++i) vectors.push_back({i, data[i]});
  return vectors;
}

std::string vector_name(const testing::TestParamInfo<Vector>& info) {
  std::string name = std::to_string(info.param.index);
  while (name.size() < 3) name.insert(name.begin(), '0');
  name += '_';
  std::string summary = info.param.entry["pattern"].dump();
  bool last_was_underscore = true;
  for (char c : summary) {
    if (name.size() > 64) break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
      last_was_underscore = false;
    } else if (!last_was_underscore) {
      name += '_';
      last_was_underscore = true;
    }
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

UrlPatternInit to_init(const json& object) {
  UrlPatternInit init;
  const auto field = [&](const char* key, std::optional<std::string>& target) {
    if (object.contains(key) && object[key].is_string()) target = object[key].get<std::string>();
  };
  field("protocol", init.protocol);
  field("username", init.username);
  field("password", init.password);
  field("hostname", init.hostname);
  field("port", init.port);
  field("pathname", init.pathname);
  field("search", init.search);
  field("hash", init.hash);
  field("baseURL", init.base_url);
  return init;
}

const std::optional<std::string>& init_field(const UrlPatternInit& init, std::string_view name) {
  if (name == "protocol") return init.protocol;
  if (name == "username") return init.username;
  if (name == "password") return init.password;
  if (name == "hostname") return init.hostname;
  if (name == "port") return init.port;
  if (name == "pathname") return init.pathname;
  if (name == "search") return init.search;
  return init.hash;
}

const Component& component(const UrlPattern& p, std::string_view name) {
  if (name == "protocol") return p.protocol();
  if (name == "username") return p.username();
  if (name == "password") return p.password();
  if (name == "hostname") return p.hostname();
  if (name == "port") return p.port();
  if (name == "pathname") return p.pathname();
  if (name == "search") return p.search();
  return p.hash();
}

const ComponentResult& component(const UrlPatternResult& r, std::string_view name) {
  if (name == "protocol") return r.protocol;
  if (name == "username") return r.username;
  if (name == "password") return r.password;
  if (name == "hostname") return r.hostname;
  if (name == "port") return r.port;
  if (name == "pathname") return r.pathname;
  if (name == "search") return r.search;
  return r.hash;
}

PatternResult<UrlPattern> construct(const json& args) {
  UrlPatternOptions options;
  const auto read_options = [&](const json& o) {
    if (o.is_object() && o.contains("ignoreCase"))
      options.ignore_case = o["ignoreCase"].get<bool>();
  };
  if (args.empty()) return UrlPattern::create(UrlPatternInit{});
  if (args[0].is_string()) {
    std::optional<std::string> base;
    if (args.size() > 1 && args[1].is_string()) base = args[1].get<std::string>();
    if (args.size() > 1 && args[1].is_object()) read_options(args[1]);
    if (args.size() > 2) read_options(args[2]);
    return UrlPattern::create(args[0].get<std::string>(), base, options);
  }
  if (args.size() > 1 && args[1].is_string()) {
    // A base URL beside a dictionary is a type error.
    return pattern_fail(UrlPatternErrorKind::parser, "base URL beside a dictionary");
  }
  if (args.size() > 1) read_options(args[1]);
  return UrlPattern::create(to_init(args[0]), options);
}

// The harness's rule for a pattern string the vector leaves out.
std::string expected_pattern_string(const json& entry, const std::string& name) {
  const json& expected_obj =
      entry.contains("expected_obj") ? entry["expected_obj"] : json::object();
  if (expected_obj.contains(name)) return expected_obj[name].get<std::string>();
  const json& pattern = entry["pattern"];
  if (entry.contains("exactly_empty_components")) {
    for (const auto& c : entry["exactly_empty_components"]) {
      if (c == name) return "";
    }
  }
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains(name) &&
      !pattern[0][name].get<std::string>().empty()) {
    return pattern[0][name].get<std::string>();
  }
  static const std::map<std::string, std::vector<std::string>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  if (!pattern.empty() && pattern[0].is_object()) {
    for (const auto& c : earlier.at(name)) {
      if (pattern[0].contains(c)) return "*";
    }
  }
  std::optional<std::string> base_text;
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL")) {
    base_text = pattern[0]["baseURL"].get<std::string>();
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    base_text = pattern[1].get<std::string>();
  }
  if (base_text && name != "username" && name != "password") {
    auto base = Url::parse(*base_text);
    if (base) {
      if (name == "protocol") return std::string(base->scheme());
      if (name == "hostname") return std::string(base->hostname());
      if (name == "port") return std::string(base->port());
      if (name == "pathname") return std::string(base->pathname());
      if (name == "search") return base->query() ? std::string(*base->query()) : std::string();
      if (name == "hash") return base->fragment() ? std::string(*base->fragment()) : std::string();
    }
  }
  return "*";
}

using Groups = std::map<std::string, std::optional<std::string>>;

Groups to_groups(const ComponentResult& r) {
  Groups g;
  for (const auto& [name, value] : r.groups) g[name] = value;
  return g;
}

std::string show(const Groups& g) {
  std::string s = "{";
  for (const auto& [k, v] : g) s += k + ":" + (v ? "\"" + *v + "\"" : "undefined") + " ";
  return s + "}";
}

class WptUrlPatternTest : public testing::TestWithParam<Vector> {};

// Checks one vector as the browser harness does; failures go to gtest.
void run_vector(const json& entry) {
  auto pattern = construct(entry["pattern"]);
  if (entry.contains("expected_obj") && entry["expected_obj"] == "error") {
    EXPECT_FALSE(pattern.has_value()) << "constructor should fail";
    return;
  }
  ASSERT_TRUE(pattern.has_value()) << "constructor failed: " << pattern.error().message;

  for (const char* name : kComponents) {
    EXPECT_EQ(component(*pattern, name).pattern_string(), expected_pattern_string(entry, name))
        << "pattern string of " << name;
  }
  if (!entry.contains("inputs")) return;
  const json& inputs = entry["inputs"];
  std::optional<std::string> base;
  if (inputs.size() > 1 && inputs[1].is_string()) base = inputs[1].get<std::string>();

  bool tested = false;
  std::optional<UrlPatternResult> result;
  if (inputs.empty() || inputs[0].is_object()) {
    const UrlPatternInit init = inputs.empty() ? UrlPatternInit{} : to_init(inputs[0]);
    auto t = pattern->test(init, base);
    auto e = pattern->exec(init, base);
    if (entry["expected_match"] == "error") {
      EXPECT_FALSE(t.has_value()) << "test() should fail";
      EXPECT_FALSE(e.has_value()) << "exec() should fail";
      return;
    }
    ASSERT_TRUE(t.has_value()) << t.error().message;
    ASSERT_TRUE(e.has_value()) << e.error().message;
    tested = *t;
    result = std::move(*e);
  } else {
    tested = pattern->test(inputs[0].get<std::string>(), base);
    result = pattern->exec(inputs[0].get<std::string>(), base);
  }
  const json& expected = entry["expected_match"];
  EXPECT_EQ(tested, !expected.is_null()) << "test() result";
  if (!expected.is_object()) {
    EXPECT_FALSE(result.has_value()) << "exec() should find no match";
    return;
  }
  ASSERT_TRUE(result.has_value()) << "exec() found no match";

  const json& expected_inputs = expected.contains("inputs") ? expected["inputs"] : inputs;
  if (!expected_inputs.empty()) {
    ASSERT_EQ(result->inputs.size(), expected_inputs.size());
  }
  for (std::size_t i = 0; i < expected_inputs.size(); ++i) {
    const UrlPatternInput& got = result->inputs[i];
    if (expected_inputs[i].is_string()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << "inputs[" << i << "]";
      EXPECT_EQ(std::get<std::string>(got), expected_inputs[i].get<std::string>());
    } else {
      ASSERT_TRUE(std::holds_alternative<UrlPatternInit>(got)) << "inputs[" << i << "]";
      const UrlPatternInit want = to_init(expected_inputs[i]);
      for (const char* name : kComponents) {
        EXPECT_EQ(init_field(std::get<UrlPatternInit>(got), name), init_field(want, name))
            << "inputs[" << i << "]." << name;
      }
    }
  }

  for (const char* name : kComponents) {
    const ComponentResult& got = component(*result, name);
    std::string want_input;
    Groups want_groups;
    if (expected.contains(name)) {
      want_input = expected[name]["input"].get<std::string>();
      for (const auto& [k, v] : expected[name]["groups"].items()) {
        want_groups[k] =
            v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>());
      }
    } else {
      bool exactly_empty = false;
      if (entry.contains("exactly_empty_components")) {
        for (const auto& c : entry["exactly_empty_components"]) exactly_empty |= c == name;
      }
      if (!exactly_empty) want_groups["0"] = "";
    }
    EXPECT_EQ(got.input, want_input) << "exec() input of " << name;
    EXPECT_EQ(show(to_groups(got)), show(want_groups)) << "exec() groups of " << name;
  }
}

TEST_P(WptUrlPatternTest, MatchesBrowserBehaviour) {
  const json& entry = GetParam().entry;
  url_test::check_vector(kKnownFailures, vector_key(entry), [&] { run_vector(entry); });
}

INSTANTIATE_TEST_SUITE_P(Wpt, WptUrlPatternTest, testing::ValuesIn(load_vectors()), vector_name);

TEST(WptUrlPatternData, IsPresent) {
  EXPECT_FALSE(load_vectors().empty()) << "no URL-pattern conformance vectors";
}

}  // namespace
}  // namespace velmo::url
