#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/compositing.h"

namespace orvanel {

// How a user forces the web views' compositing: "--compositing=on|off|auto" on the command line,
// else the environment variable; without either, the machine decides.
inline constexpr std::string_view compositing_switch = "--compositing=";
inline constexpr std::string_view compositing_variable = "ORVANEL_COMPOSITING";

struct CompositingChoice {
  velmo::CompositingRequest request = velmo::CompositingRequest::automatic;
  // Each value that was not understood and therefore ignored, as a line for the user.
  std::vector<std::string> complaints;
};

// The last switch on the command line counts; a bad value there falls back to the variable, a bad
// variable to the machine's choice. `variable` is the variable's value, if it is set.
CompositingChoice compositing_choice(std::span<const std::string> arguments,
                                     std::optional<std::string_view> variable);

}  // namespace orvanel
