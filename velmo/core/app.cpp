#include "velmo/core/app.h"

#include <cstdlib>

#include "velmo/core/app_core.h"

namespace velmo {

App::~App() = default;

const Context& App::context() const {
  return handle_.core()->context();
}
const std::string& App::bridge_key() const {
  return handle_.core()->bridge_key();
}
const BridgeScript& App::bridge_script() const {
  return handle_.core()->bridge_script();
}

int App::run() {
  return handle_.core()->run();
}

void run_app(std::unique_ptr<App> app) {
  const int exit_code = app->run();
  // The application is never given back; the process ends from here.
  (void)app.release();
  std::exit(exit_code);
}

}  // namespace velmo
