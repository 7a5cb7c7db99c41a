#pragma once

// Loading of the shared conformance vectors and naming of their test cases.

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace url_test {

// Parses a file under the shared conformance folder; an unreadable file ends the program, since
// a suite without its vectors would pass vacuously.
nlohmann::json load_vectors(std::string_view relative_path);

std::string replace_lone_surrogates(std::string_view json_text);

// A GoogleTest-safe name: "<index>_<input with every other character as '_'>", bounded in length.
std::string case_name(size_t index, std::string_view input);

}  // namespace url_test
