#pragma once

#include "config/app_context.h"
#include "velmo/core/context.h"

namespace orvanel {

// What the framework reads of the application context; the context itself moves along,
// unchanged, and lives as long as the application.
velmo::Context framework_context(config::AppContext&& context);

}  // namespace orvanel
