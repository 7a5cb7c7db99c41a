#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "velmo/ipc/grants.h"
#include "velmo/ipc/type_state_store.h"

namespace velmo::ipc {

// The values a scope allows and denies.
struct Scope {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

// What decides which page commands are admitted; the application fills it. The command bridge
// reads it under a lock of the application's; nothing changes it after the build.
struct AccessAuthority {
  GrantTable allowed;
  GrantTable denied;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
  std::map<std::uint64_t, TypeStateStore> command_scope_cache;
  TypeStateStore global_scope_cache;
  // While false, a command without the "plugin:" prefix from the own origin needs no grant.
  bool application_command = false;
};

}  // namespace velmo::ipc
