#pragma once

#include <map>
#include <string>
#include <string_view>

#include "config/permission.h"

namespace orvanel::config {

// Manifest name -> manifest: every permission the command bridge knows. Nothing consults it
// when a page command arrives; the grant table decides.
using PermissionCatalogue = std::map<std::string, PermissionManifest, std::less<>>;

// The two permissions of `command`: "allow-…" and "deny-…", underscores written as hyphens.
Permission allow_permission(std::string_view command);
Permission deny_permission(std::string_view command);

PermissionCatalogue build_permission_catalogue();

}  // namespace orvanel::config
