#pragma once

#include <string_view>

namespace velmo {

// With VELMO_STARTUP_MARKS set in the environment, writes "velmo-startup <ns> <step>" to stderr,
// <ns> on the monotonic clock a launcher reads too, so the steps from exec to first paint can be
// timed from outside (bench/startup/startup_profile.py). Otherwise it does nothing. Any thread.
void startup_mark(std::string_view step) noexcept;

}  // namespace velmo
