#include "src/lib/startup/platform_backend.h"

#if defined(_WIN32)
#include "velmo/platform/win32/win32_backend.h"
#else
#include "velmo/platform/gtk/gtk_backend.h"
#endif

namespace orvanel {

std::unique_ptr<velmo::platform::Backend> make_platform_backend() {
#if defined(_WIN32)
  return velmo::platform::make_win32_backend();
#else
  return velmo::platform::make_gtk_backend();
#endif
}

}  // namespace orvanel
