#include "velmo/core/startup_thread.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmo::detail {

void startup_thread_failed() {
  std::fflush(stderr);
  // One write, so the line cannot interleave with anything.
#if defined(_WIN32)
  (void)::_write(2, startup_failure_line.data(),
                 static_cast<unsigned>(startup_failure_line.size()));
#else
  (void)!::write(2, startup_failure_line.data(), startup_failure_line.size());
#endif
  std::exit(101);
}

}  // namespace velmo::detail
