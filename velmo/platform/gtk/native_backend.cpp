#include "velmo/platform/native_backend.h"

#include "velmo/platform/gtk/gtk_backend.h"

namespace velmo::platform {

std::unique_ptr<Backend> make_native_backend() {
  return make_gtk_backend();
}

}  // namespace velmo::platform
