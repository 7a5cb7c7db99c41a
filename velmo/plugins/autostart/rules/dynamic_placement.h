#pragma once

#include <string_view>

#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart {

// The machine-wide list first; the per-user list when the machine-wide one refuses access.
// Nothing a failed step wrote is undone: other programs and the system's own start-up settings
// read the same lists, so a leftover is theirs to see.

// Registers machine-wide; on access denied (whichever step was refused) registers per-user.
ListResult<void> enable(StartupList& list, const Entry& entry);

// Removes machine-wide, then per-user. A machine-wide failure other than access denied ends it
// there; any approval is left in place.
ListResult<void> disable(StartupList& list, std::string_view name);

// Whether a start value stands under either root and neither root withholds approval. The
// per-user start value is read only when the machine-wide one is missing, the per-user approval
// only once the machine-wide one approves.
ListResult<bool> is_enabled(StartupList& list, std::string_view name);

}  // namespace velmo::plugins::autostart
