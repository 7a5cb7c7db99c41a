#include "velmo/commands/window_lookup.h"

#include <algorithm>

namespace velmo::commands {

std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label) {
  for (const auto& webview : app.webviews_hosted_by(label)) {
    WindowHandle window = webview.window();
    if (window.label() == label) return window;
  }
  return std::nullopt;
}

std::vector<WindowHandle> live_windows(const AppHandle& app, const BuiltinFacts& facts) {
  std::vector<WindowHandle> out;
  for (const auto& traits : facts.windows) {
    if (auto window = find_window(app, traits.label)) out.push_back(std::move(*window));
  }
  return out;
}

WindowTraits traits_of(const BuiltinFacts& facts, std::string_view label) {
  auto found = std::ranges::find(facts.windows, label, &WindowTraits::label);
  if (found != facts.windows.end()) return *found;
  WindowTraits defaults;
  defaults.label = std::string(label);
  return defaults;
}

}  // namespace velmo::commands
