#include "velmo/platform/path_rules.h"

#include <vector>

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
  auto parts = split(path);
  while (!parts.empty() && parts.back() == ".") parts.pop_back();
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  return parts.back();
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> out;
  for (std::string_view part : split(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(part);  // above the start of a relative path: kept
      }
      continue;
    }
    out.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  if (result.empty()) return trailing ? "./" : ".";
  if (trailing && result.back() != '/') result += '/';
  return result;
}

std::string join_paths(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    if (it->front() == '/') break;
  }
  if (resolved.empty() || resolved.front() != '/') {
    resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved;
  }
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
  auto name = file_name(path);
  if (name) {
    auto dot = name->rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot != 0 && dot + 1 < name->size()) {
      return std::string(name->substr(dot + 1));
    }
  }
  return std::unexpected("Couldn't get the extension of the file");
}

std::expected<std::string, std::string> path_basename(std::string_view path,
                                                      const std::optional<std::string>& ext) {
  auto name = file_name(path);
  if (!name) return std::unexpected("Couldn't get the basename");
  if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext)) {
    name = name->substr(0, name->size() - ext->size());
  }
  return std::string(*name);
}

bool path_is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

}  // namespace velmo::platform
