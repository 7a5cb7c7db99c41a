#pragma once

// Path arithmetic on texts by this system's rules, as pages use it (posix/: "/" parts). No file
// system access: nothing here follows links or checks that a path exists.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmo::platform {

// "." and ".." resolved, repeated separators collapsed, a trailing separator kept; "" is ".".
std::string normalize_path(std::string_view path);
// The parts joined by "/" and normalised; an absolute part does not restart the path.
std::string join_paths(std::span<const std::string> parts);
// From the right until a part is absolute, else against `cwd`; normalised, no trailing "/".
std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd);
// Errors for "/" and "", which have no parent.
std::expected<std::string, std::string> path_dirname(std::string_view path);
// The extension without its dot; errors when the last part has none (".bashrc", "a.", "..").
std::expected<std::string, std::string> path_extname(std::string_view path);
// The last part, with `ext` cut off when the part ends with it and is longer than it.
std::expected<std::string, std::string> path_basename(std::string_view path,
                                                      const std::optional<std::string>& ext);
bool path_is_absolute(std::string_view path);

}  // namespace velmo::platform
