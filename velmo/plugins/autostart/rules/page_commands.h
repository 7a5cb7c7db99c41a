#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart {

// The facility's page commands, by the name after "plugin:autostart|" (case-sensitive).
inline constexpr std::string_view command_names[] = {"enable", "disable", "is_enabled"};

// Carries out one page command over `list`, synchronously, on the calling thread: enable and
// disable answer null, is_enabled a boolean; a failure carries the list's text. Nothing when
// `command` is not one of the facility's. This is the body of the command's task.
std::optional<Result<nlohmann::json>> run_command(StartupList& list, const Entry& entry,
                                                  std::string_view command);

}  // namespace velmo::plugins::autostart
