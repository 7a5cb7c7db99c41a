#pragma once

#include "velmo/core/app.h"

namespace orvanel {

// The set-up hook, run once on the loop thread after the window "main" exists.
velmo::Result<void> setup_shell(velmo::App& app);

}  // namespace orvanel
