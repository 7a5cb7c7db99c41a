#pragma once

// What every system's path rules share once they have split a path into its names: the last
// name, its extension and its base name.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform::path_names {

// The names with "." dropped and ".." taking the name before it; at the start of a relative path
// ".." stays, at the start of an absolute one it goes.
inline std::vector<std::string_view> resolve_dots(const std::vector<std::string_view>& parts,
                                                  bool absolute) {
  std::vector<std::string_view> out;
  for (std::string_view part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(part);
      }
      continue;
    }
    out.push_back(part);
  }
  return out;
}

// The non-empty texts, each after the first behind `separator`.
template <typename Text>
std::string join_non_empty(std::span<const Text> parts, char separator) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

// The parts from the right up to the first absolute one, joined by `separator`, behind `cwd`
// when none of them is absolute; not yet normalised.
template <typename IsAbsolute>
std::string resolved_text(std::span<const std::string> parts, std::string_view cwd, char separator,
                          IsAbsolute is_absolute) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + separator + resolved;
    if (is_absolute(*it)) break;
  }
  if (!is_absolute(resolved)) {
    resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + separator + resolved;
  }
  return resolved;
}

// The last name, with trailing "." parts ignored; none for no name or "..".
inline std::optional<std::string_view> last_name(std::vector<std::string_view> parts) {
  while (!parts.empty() && parts.back() == ".") parts.pop_back();
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  return parts.back();
}

inline std::expected<std::string, std::string> extension(std::optional<std::string_view> name) {
  if (name) {
    auto dot = name->rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot != 0 && dot + 1 < name->size()) {
      return std::string(name->substr(dot + 1));
    }
  }
  return std::unexpected("Couldn't get the extension of the file");
}

inline std::expected<std::string, std::string> base_name(std::optional<std::string_view> name,
                                                         const std::optional<std::string>& ext) {
  if (!name) return std::unexpected("Couldn't get the basename");
  if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext)) {
    name = name->substr(0, name->size() - ext->size());
  }
  return std::string(*name);
}

}  // namespace velmo::platform::path_names
