#pragma once

// Finding windows by label with what the core's registry offers.

#include <optional>
#include <string_view>
#include <vector>

#include "velmo/commands/builtin_facts.h"
#include "velmo/core/handles.h"

namespace velmo::commands {

// The live window bearing `label`; found through the web views it hosts.
std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label);
// The live windows among those the application defines, in definition order.
std::vector<WindowHandle> live_windows(const AppHandle& app, const BuiltinFacts& facts);
// The definition's settings for `label`, or the framework's defaults.
WindowTraits traits_of(const BuiltinFacts& facts, std::string_view label);

}  // namespace velmo::commands
