#include "velmo/platform/path_rules.h"

#include <algorithm>
#include <vector>

#include "velmo/platform/path_names.h"

namespace velmo::platform {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_drive(std::string_view path) {
  const char c = path.empty() ? '\0' : path[0];
  return path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// The part that ".." never climbs above: "C:\", "C:", "\\server\share\", "\" or nothing,
// written with backslashes; `rest` is what follows it, `written` the root as the path wrote it.
struct Rooted {
  std::string root;
  std::string_view rest;
  bool absolute = false;
  std::string_view written;
};

Rooted split_root(std::string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    // \\server\share: both names make the root.
    std::size_t at = 2;
    const auto name_end = [&](std::size_t from) {
      while (from < path.size() && !is_separator(path[from])) ++from;
      return from;
    };
    const std::size_t server = name_end(at);
    if (server > at && server < path.size()) {
      const std::size_t share = name_end(server + 1);
      if (share > server + 1) {
        std::string root = "\\\\";
        root += path.substr(at, server - at);
        root += '\\';
        root += path.substr(server + 1, share - server - 1);
        root += '\\';
        const std::size_t end = std::min(share + 1, path.size());
        return {root, path.substr(end), true, path.substr(0, end)};
      }
    }
  }
  if (is_drive(path)) {
    std::string root(path.substr(0, 2));
    if (path.size() > 2 && is_separator(path[2])) {
      return {root + "\\", path.substr(3), true, path.substr(0, 3)};
    }
    return {root, path.substr(2), false, path.substr(0, 2)};
  }
  if (!path.empty() && is_separator(path[0]))
    return {"\\", path.substr(1), true, path.substr(0, 1)};
  return {"", path, false, {}};
}

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The last component as a file name, with trailing separators and "." parts ignored.
std::optional<std::string_view> file_name(std::string_view path) {
  return path_names::last_name(split(split_root(path).rest));
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const Rooted rooted = split_root(path);
  const bool trailing = !rooted.rest.empty() && is_separator(path.back());
  const auto out = path_names::resolve_dots(split(rooted.rest), rooted.absolute);
  std::string result =
      rooted.root + path_names::join_non_empty(std::span<const std::string_view>(out), '\\');
  if (result.empty()) return trailing ? ".\\" : ".";
  if (trailing && !out.empty()) result += '\\';
  return result;
}

std::string join_paths(std::span<const std::string> parts) {
  return normalize_path(path_names::join_non_empty(parts, '\\'));
}

std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd) {
  const std::string resolved = path_names::resolved_text(parts, cwd, '\\', path_is_absolute);
  std::string normal = normalize_path(resolved);
  if (normal.size() > split_root(normal).root.size() && is_separator(normal.back())) {
    normal.pop_back();
  }
  return normal;
}

std::expected<std::string, std::string> path_dirname(std::string_view path) {
  const Rooted rooted = split_root(path);
  std::string_view rest = rooted.rest;
  while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
  if (rest.empty()) return std::unexpected("Couldn't get the parent directory");
  std::size_t cut = rest.size();
  while (cut > 0 && !is_separator(rest[cut - 1])) --cut;
  while (cut > 0 && is_separator(rest[cut - 1])) --cut;
  // Textual, as the path wrote it: only the name is cut off.
  if (cut == 0) return rooted.written.empty() ? std::string(".") : std::string(rooted.written);
  return std::string(rooted.written) + std::string(rest.substr(0, cut));
}

std::expected<std::string, std::string> path_extname(std::string_view path) {
  return path_names::extension(file_name(path));
}

std::expected<std::string, std::string> path_basename(std::string_view path,
                                                      const std::optional<std::string>& ext) {
  return path_names::base_name(file_name(path), ext);
}

bool path_is_absolute(std::string_view path) {
  return split_root(path).absolute;
}

}  // namespace velmo::platform
