#include "src/lib/startup/facilities.h"

#include "src/lib/second_instance.h"
#include "velmo/plugins/single_instance/facility.h"

namespace orvanel {

void register_facilities(velmo::Builder& builder) {
  // First, so that a second copy hands off and ends before anything else is set up.
  builder.plugin(velmo::plugins::single_instance::single_instance_facility(on_second_instance));
  // The notification and autostart facilities join here, in that order.
}

}  // namespace orvanel
