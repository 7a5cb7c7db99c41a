#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::config {

// Allows or denies commands of one manifest. Identifiers read "allow-<command>" or
// "deny-<command>" with every "_" of the command written as "-".
struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<nlohmann::json>> allowed_scope;
  std::optional<std::vector<nlohmann::json>> denied_scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;  // greater than zero when present
};

// A member is a permission of the same manifest ("allow-close") or another manifest's set
// ("core:path:default").
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

// Maps keyed by text order by bytes, a prefix first.
using PermissionMap = std::map<std::string, Permission, std::less<>>;
using PermissionSetMap = std::map<std::string, PermissionSet, std::less<>>;

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  PermissionMap permissions;
  PermissionSetMap permission_sets;
  std::optional<nlohmann::json> scope_schema;
};

}  // namespace orvanel::config
