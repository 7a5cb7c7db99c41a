#pragma once

// Loading of the conformance vectors under tests/data/wpt, naming of their test cases and
// running of the ones we knowingly fail.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace url_test {

// One object of a vector file with its position there, which names the test case.
struct Vector {
  size_t index;
  nlohmann::json data;
};

void PrintTo(const Vector& v, std::ostream* os);

// Parses a file under tests/data/wpt (e.g. "url/toascii.json"); an unreadable file ends the
// program, since a suite without its vectors would pass vacuously.
nlohmann::json load_vectors(std::string_view relative_path);

// The objects of a file whose top level is an array; the strings between them are comments.
std::vector<Vector> load_object_vectors(std::string_view relative_path);

// Vectors we knowingly do not meet, keyed as each suite names its vectors, each with why.
using KnownFailures = std::map<std::string, std::string>;

// Runs `check`, which reports through gtest. A vector listed in `known` runs too but must still
// fail, so that a fix shows: its test fails until the listing goes. On a system without its own
// ICU, a vector whose check needed UTS #46 processing is skipped with the reason.
void check_vector(const KnownFailures& known, const std::string& key,
                  const std::function<void()>& check);

std::string replace_lone_surrogates(std::string_view json_text);

// A GoogleTest-safe name: "<index>_<input with every other character as '_'>", bounded in length.
std::string case_name(size_t index, std::string_view input);

// case_name() over the vector's "input".
std::string input_case_name(const testing::TestParamInfo<Vector>& info);

}  // namespace url_test
