// A copy of a program with the single-instance facility and nothing else, on the headless
// backend: started while a first copy runs, its build hands off and ends the process with
// code 0. Its identifier comes from VELMO_TEST_IDENTIFIER, so that every argument on its
// command line is one it hands over; with hand_off_log on, VELMO_SINGLE_INSTANCE_LOG traces it.

#include <cstdlib>

#include "velmo/core/builder.h"
#include "velmo/platform/headless/headless_backend.h"
#include "velmo/plugins/single_instance/facility.h"

int main() {
  using namespace velmo;
  const char* identifier = std::getenv("VELMO_TEST_IDENTIFIER");
  if (!identifier) return 2;
  auto builder = Builder::create(platform::headless::make_headless_backend());
  if (!builder) return 2;
  plugins::single_instance::FacilityOptions options;
  options.hand_off_log = true;
  builder->plugin(
      plugins::single_instance::single_instance_facility([](auto&&...) {}, std::move(options)));
  Context context;
  context.identifier = identifier;
  auto app = std::move(*builder).build(std::move(context));
  // Only a first copy gets here.
  return 3;
}
