#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmo/diag/error.h"
#include "velmo/ipc/grants.h"

namespace orvanel::config {

// Inserts or replaces; hands back the list the key held before, if any.
std::optional<std::vector<velmo::ipc::CapabilityGrant>> grant_table_insert(
    velmo::ipc::GrantTable& table, std::string key,
    std::vector<velmo::ipc::CapabilityGrant> grants);

// The commands the page may call: each key granted to the window "main" on the own origin, then
// on the CRM site. Fails only when a compiled-in pattern fails to parse.
velmo::Result<velmo::ipc::GrantTable> build_allowed_table();

}  // namespace orvanel::config
