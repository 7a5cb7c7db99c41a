#include "velmo/plugins/notification/rules/notification_identity.h"

#include <algorithm>

namespace velmo::plugins::notification {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// `text` ends with a separator followed by `tail`, where each '/' of `tail` stands for either
// separator.
bool ends_in_folder(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size() + 1) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  if (!is_separator(text[text.size() - tail.size() - 1])) return false;
  return std::ranges::equal(
      end, tail, [](char got, char want) { return want == '/' ? is_separator(got) : got == want; });
}

}  // namespace

bool is_development_build_folder(std::string_view folder) {
  return std::ranges::any_of(development_build_folders,
                             [&](std::string_view tail) { return ends_in_folder(folder, tail); });
}

std::string notification_identity(std::string_view executable_folder, std::string_view identifier) {
  return std::string(is_development_build_folder(executable_folder) ? development_identity
                                                                    : identifier);
}

}  // namespace velmo::plugins::notification
