#include <cerrno>
#include <cstdlib>

#include "velmo/platform/process_facts.h"

namespace velmo::platform {

int set_environment_variable(const char* name, const char* value) noexcept {
  return ::setenv(name, value, 1) == 0 ? 0 : errno;
}

}  // namespace velmo::platform
