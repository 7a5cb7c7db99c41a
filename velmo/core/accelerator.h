#pragma once

#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo {

// "CmdOrCtrl+Shift+Q" as pages write it: modifiers joined by '+', then one key; case and spaces
// do not count. The error says what is wrong ("`Hyper` is not a modifier").
Result<platform::Accelerator> parse_accelerator(std::string_view text);

}  // namespace velmo
