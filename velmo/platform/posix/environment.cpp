#include <cerrno>
#include <cstdlib>
#include <string>

#include "velmo/platform/process_facts.h"

namespace velmo::platform {

int set_environment_variable(std::string_view name, std::string_view value) noexcept {
  if (name.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos) {
    return EINVAL;
  }
  try {
    return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0 ? 0 : errno;
  } catch (...) {
    return ENOMEM;
  }
}

}  // namespace velmo::platform
