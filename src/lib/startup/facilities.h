#pragma once

#include "velmo/core/builder.h"

namespace orvanel {

// Registers the facilities in their fixed order: single instance, notification, autostart
// (with the launch arguments {"--minimized"}). Registration order is initialisation order, so
// a second copy hands off and ends before the other facilities start.
void register_facilities(velmo::Builder& builder);

}  // namespace orvanel
