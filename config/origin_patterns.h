#pragma once

#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/ipc/grant_patterns.h"

namespace orvanel::config {

// The CRM site's host (a deployment setting) and its root address, "https://<host>/"; the
// production front end and the remote grants' pattern both come from here.
std::string_view crm_host() noexcept;
std::string_view crm_root_address() noexcept;

// Compiles the CRM site's root address; every call yields a pattern of its own (the grant
// table compiles it once and shares it).
velmo::Result<velmo::ipc::RemoteOriginPattern> parse_crm_origin_pattern();

// The window pattern "main".
velmo::Result<velmo::ipc::WindowLabelPattern> parse_main_window_pattern();

}  // namespace orvanel::config
