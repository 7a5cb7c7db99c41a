#include "velmo/diag/startup_marks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace velmo {

void startup_mark(std::string_view step) noexcept {
  static const bool enabled = std::getenv("VELMO_STARTUP_MARKS") != nullptr;
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // One write per line, so lines from two threads never interleave.
  std::fprintf(stderr, "velmo-startup %lld %.*s\n", ns, static_cast<int>(step.size()), step.data());
}

}  // namespace velmo
