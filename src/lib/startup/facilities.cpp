#include "src/lib/startup/facilities.h"

#include <utility>

#include "src/lib/launch_flags.h"
#include "src/lib/second_instance.h"
#include "src/lib/startup/build_kind.h"
#include "velmo/plugins/autostart/facility.h"
#include "velmo/plugins/notification/facility.h"
#include "velmo/plugins/single_instance/facility.h"

namespace orvanel {

void register_facilities(velmo::Builder& builder) {
  // First, so that a second copy hands off and ends before anything else is set up.
  velmo::plugins::single_instance::FacilityOptions single_instance;
  // Lets the second-launch tests watch many copies at once; a release build never looks.
  single_instance.hand_off_log = development_build;
  builder.plugin(velmo::plugins::single_instance::single_instance_facility(
      on_second_instance, std::move(single_instance)));
  // With its own defaults: nothing is shown until a page asks.
  builder.plugin(velmo::plugins::notification::notification_facility());

  // No entry name of its own: the entry is named after the package.
  builder.plugin(velmo::plugins::autostart::autostart_facility(
      {.launch_arguments = {std::string(minimized_flag)}}));
}

}  // namespace orvanel
