#include "wpt_data.h"

#include <gtest/gtest-spi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "velmo/platform/icu_idna.h"
#include "velmo/url/idna.h"

namespace url_test {

namespace {

int hex4(std::string_view s, size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

// The vectors hold unpaired surrogate escapes, which a page's string hands to the parser as
// U+FFFD; the JSON reader refuses them, so they are replaced first.
std::string replace_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] != 'u') {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const int unit = hex4(text, i + 2);
    if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(i + 6, 2) == "\\u") {
      const int low = hex4(text, i + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 11;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 5;
      continue;
    }
    out += text[i];
  }
  return out;
}

nlohmann::json load_vectors(std::string_view relative_path) {
  const std::string path = std::string(VELMO_TEST_DATA_DIR) + "/wpt/" + std::string(relative_path);
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open test vectors %s\n", path.c_str());
    std::abort();
  }
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

std::vector<Vector> load_object_vectors(std::string_view relative_path) {
  const nlohmann::json all = load_vectors(relative_path);
  std::vector<Vector> out;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].is_object()) out.push_back({i, all[i]});
  return out;
}

void check_vector(const KnownFailures& known, const std::string& key,
                  const std::function<void()>& check) {
  const auto listed = known.find(key);
  const std::size_t requests_before = velmo::url::detail::uts46_requests_on_this_thread();
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    check();
  }
  // Windows before 10 1903, and Wine, have no ICU of their own: what needs it cannot be judged.
  if (const auto icu = velmo::platform::icu_idna();
      !icu.functions && velmo::url::detail::uts46_requests_on_this_thread() != requests_before) {
    GTEST_SKIP() << "not run: it needs UTS #46 processing, and " << icu.missing_reason;
  }
  if (listed == known.end()) {
    for (int i = 0; i < failures.size(); ++i) {
      const testing::TestPartResult& failure = failures.GetTestPartResult(i);
      if (!failure.failed()) continue;
      ADD_FAILURE_AT(failure.file_name() ? failure.file_name() : "?", failure.line_number())
          << failure.message();
    }
    return;
  }
  if (failures.size() == 0)
    ADD_FAILURE() << "listed as a known failure but passes, take it off the list: "
                  << listed->second;
  else
    testing::Test::RecordProperty("known_failure", listed->second);
}

void PrintTo(const Vector& v, std::ostream* os) {
  *os << v.data.dump();
}

std::string case_name(size_t index, std::string_view input) {
  std::string name = std::to_string(index) + "_";
  for (char c : input) {
    if (name.size() >= 48) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += keep ? c : '_';
  }
  return name;
}

std::string input_case_name(const testing::TestParamInfo<Vector>& info) {
  return case_name(info.param.index, info.param.data.at("input").get<std::string>());
}

}  // namespace url_test
