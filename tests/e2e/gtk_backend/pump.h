#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace velmo::platform::gtk::testing {

// Runs the default main context until `done` holds or `seconds` pass; returns `done()`.
inline bool pump_until(const std::function<bool()>& done, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// Lets the window manager and the toolkit settle for a moment.
inline void pump_for(double seconds) {
  pump_until([] { return false; }, seconds);
}

}  // namespace velmo::platform::gtk::testing
