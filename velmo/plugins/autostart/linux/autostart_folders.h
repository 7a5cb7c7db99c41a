#pragma once

#include <filesystem>
#include <optional>

namespace velmo::plugins::autostart::xdg {

// The two autostart folders of the XDG rules. An absent one could not be determined.
struct AutostartFolders {
  std::optional<std::filesystem::path>
      machine;                                // first of $XDG_CONFIG_DIRS (/etc/xdg) + /autostart
  std::optional<std::filesystem::path> user;  // $XDG_CONFIG_HOME (~/.config) + /autostart
};

// Reads XDG_CONFIG_DIRS here and the per-user folder through the platform's XDG reader.
// Relative values are ignored, as the XDG base directory rules require.
AutostartFolders autostart_folders_from_environment();

}  // namespace velmo::plugins::autostart::xdg
