#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmo/ipc/grant_patterns.h"

namespace velmo::ipc {

// The application's own pages; needs no pattern.
struct OwnOrigin {
  friend bool operator==(OwnOrigin, OwnOrigin) = default;
};

using GrantOrigin = std::variant<OwnOrigin, RemoteOriginPattern>;

// One grant of one command key (the key itself lives in the table).
struct CapabilityGrant {
  std::optional<std::uint64_t> scope_key;    // entry of the command-scope table
  std::vector<WindowLabelPattern> windows;   // tested against the hosting window's label
  std::vector<WindowLabelPattern> webviews;  // tested against the calling web view's label
  GrantOrigin origin;
};

// Command key ("plugin:<name>|<command>") to its grants, in build order. std::less<> on
// std::string orders by bytes, a prefix first, and allows lookup by string_view.
using GrantTable = std::map<std::string, std::vector<CapabilityGrant>, std::less<>>;

}  // namespace velmo::ipc
