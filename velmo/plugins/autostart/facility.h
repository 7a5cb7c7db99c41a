#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/context.h"
#include "velmo/core/plugin.h"
#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart {

inline constexpr std::string_view facility_name = "autostart";

// Where the entry goes; dynamic is the only placement: machine-wide first, per-user when the
// machine-wide list refuses access.
enum class Placement { dynamic };

// Settled once while the application is built; read-only afterwards.
struct AutostartSettings {
  std::string entry_name;
  std::string program_path;
  std::vector<std::string> launch_arguments;
  Placement placement = Placement::dynamic;
};

using StartupListFactory = std::function<std::unique_ptr<StartupList>(const Context&)>;

struct FacilityOptions {
  std::vector<std::string> launch_arguments;
  // Without one, the entry is named after the context's package name.
  std::optional<std::string> entry_name;
  // The lists the commands act on; by default this system's own (platform_startup_list.h).
  StartupListFactory startup_list;
};

// The facility "autostart". Its set-up step settles the AutostartSettings and fails only when
// the context has no executable path; it touches no start-up list. Its page commands "enable",
// "disable" and "is_enabled" run as tasks on the application's workers, off the loop thread.
PluginParts autostart_facility(FacilityOptions options);

}  // namespace velmo::plugins::autostart
