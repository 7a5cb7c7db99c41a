#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "config/directory_overrides.h"
#include "velmo/core/app_folders.h"
#include "velmo/platform/system_folders.h"

namespace orvanel::config {

// The application's folders for `identifier`, under the system's folders unless overridden.
velmo::AppFolders app_folders(std::string_view identifier,
                              const std::optional<DirectoryOverrides>& overrides,
                              const velmo::platform::SystemFolders& system);

}  // namespace orvanel::config
