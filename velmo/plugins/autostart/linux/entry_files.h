#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart::xdg {

// The failure for errno `code`: its system text; EACCES, EPERM and EROFS count as access denied.
ListError errno_error(int code);

// Writes `content` as `folder`/`name` (mode 0644), making `folder` first when it is missing:
// a temporary file in the same folder, renamed over the name, so that readers see the old
// file or the new one and never part of one, and a symlink planted at the name is replaced,
// not followed.
ListResult<void> replace_file(const std::filesystem::path& folder, const std::string& name,
                              std::string_view content);

// Removes `path` (a symlink itself, not what it points at); a missing file is no failure.
ListResult<void> remove_file(const std::filesystem::path& path);

// The content of the regular file `path`, or nothing when there is none. Anything else at the
// name (a folder, a pipe, a device) and a file past the size an entry can have are failures.
ListResult<std::optional<std::string>> read_entry_file(const std::filesystem::path& path);

}  // namespace velmo::plugins::autostart::xdg
