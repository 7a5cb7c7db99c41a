#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/handles.h"
#include "velmo/core/plugin.h"
#include "velmo/plugins/single_instance/protocol/instance_platform.h"

namespace velmo::plugins::single_instance {

inline constexpr std::string_view facility_name = "single-instance";

// Called on the loop thread once for each hand-off the running copy receives: the handle is
// lent, the arguments (program path first) and the working directory are the callee's.
using SecondInstanceCallback = std::function<void(
    const AppHandle& app, std::vector<std::string> arguments, std::string directory)>;

struct FacilityOptions {
  PlatformOptions platform;
  // How a second copy ends once it has handed off: by default the core's exit clean-up, then
  // exit code 0 (AppHandle::end_process). Tests replace it to stay alive.
  std::function<void(const AppHandle&)> end_second_copy;
  // A development aid: trace each hand-off to the file VELMO_SINGLE_INSTANCE_LOG names
  // (hand_off_log.h). Off, the variable is never read.
  bool hand_off_log = false;
};

// The facility "single-instance". Its set-up step, run while the application is built, decides
// whether this copy is the first one: the first keeps the lock and the receiver among the
// application's resources, released by the exit clean-up; a second hands its working directory
// and arguments to the first and ends the process with exit code 0 before any window exists.
PluginParts single_instance_facility(SecondInstanceCallback callback, FacilityOptions options = {});

}  // namespace velmo::plugins::single_instance
