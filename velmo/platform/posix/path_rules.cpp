#include "velmo/platform/path_rules.h"

#include <vector>

#include "velmo/platform/path_names.h"

namespace velmo::platform {
namespace {

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The last component as a file name, with trailing separators and "." parts ignored.
std::optional<std::string_view> file_name(std::string_view path) {
  return path_names::last_name(split(path));
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  const auto out = path_names::resolve_dots(split(path), absolute);
  std::string result = (absolute ? "/" : "") +
                       path_names::join_non_empty(std::span<const std::string_view>(out), '/');
  if (result.empty()) return trailing ? "./" : ".";
  if (trailing && result.back() != '/') result += '/';
  return result;
}

std::string join_paths(std::span<const std::string> parts) {
  return normalize_path(path_names::join_non_empty(parts, '/'));
}

std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd) {
  const std::string resolved = path_names::resolved_text(parts, cwd, '/', path_is_absolute);
  std::string normal = normalize_path(resolved);
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::expected<std::string, std::string> path_dirname(std::string_view path) {
  auto end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return std::unexpected("Couldn't get the parent directory");
  std::string_view trimmed = path.substr(0, end + 1);
  auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return std::string(".");
  auto parent_end = trimmed.find_last_not_of('/', slash);
  if (parent_end == std::string_view::npos) return std::string("/");
  return std::string(trimmed.substr(0, parent_end + 1));
}

std::expected<std::string, std::string> path_extname(std::string_view path) {
  return path_names::extension(file_name(path));
}

std::expected<std::string, std::string> path_basename(std::string_view path,
                                                      const std::optional<std::string>& ext) {
  return path_names::base_name(file_name(path), ext);
}

bool path_is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

}  // namespace velmo::platform
