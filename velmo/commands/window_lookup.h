#pragma once

// Finding windows by label with what the core's registry offers.

#include <optional>
#include <string_view>
#include <vector>

#include "velmo/commands/builtin_facts.h"
#include "velmo/core/handles.h"

namespace velmo::commands {

// The live window bearing `label`.
std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label);
// The definition's settings for `label`, or the framework's defaults.
WindowTraits traits_of(const BuiltinFacts& facts, std::string_view label);

}  // namespace velmo::commands
