#include "velmo/core/startup_thread.h"

#include "velmo/platform/diag_system.h"

namespace velmo::detail {

void startup_thread_failed() {
  std::fflush(stderr);
  // One write, so the line cannot interleave with anything.
  platform::write_standard_error(startup_failure_line);
  std::exit(101);
}

}  // namespace velmo::detail
