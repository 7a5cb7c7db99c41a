#pragma once

// The XDG rules behind system_folders(), for the tests and the fuzzer.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform::xdg {

// The entries of a user-dirs.dirs file, keyed by the XDG name without "XDG_" and "_DIR"
// ("MUSIC", "DESKTOP"), with "$HOME" expanded.
std::map<std::string, std::filesystem::path> parse_user_dirs(
    std::string_view text, const std::optional<std::filesystem::path>& home);

}  // namespace velmo::platform::xdg
