#include "src/lib/setup_shell.h"

namespace orvanel {

velmo::Result<void> setup_shell(velmo::App&) {
  return {};
}

}  // namespace orvanel
