#include "velmo/commands/window_lookup.h"

#include <algorithm>

namespace velmo::commands {

std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label) {
  for (auto& window : app.windows()) {
    if (window.label() == label) return std::move(window);
  }
  return std::nullopt;
}

WindowTraits traits_of(const BuiltinFacts& facts, std::string_view label) {
  auto found = std::ranges::find(facts.windows, label, &WindowTraits::label);
  if (found != facts.windows.end()) return *found;
  WindowTraits defaults;
  defaults.label = std::string(label);
  return defaults;
}

}  // namespace velmo::commands
