#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvanel::config {

// A directive's sources: one text or several.
using CspSources = std::variant<std::string, std::vector<std::string>>;
// One policy text, or directive name -> sources.
using ContentSecurityPolicy = std::variant<std::string, std::map<std::string, CspSources>>;

struct AssetScopeLists {
  std::vector<std::filesystem::path> allow;
  std::vector<std::filesystem::path> deny;
};
// A plain list of allowed paths, or allow and deny lists.
using AssetScope = std::variant<std::vector<std::filesystem::path>, AssetScopeLists>;

// The file-serving protocol.
struct AssetProtocol {
  AssetScope scope;
  bool enabled = false;
};

struct BrownfieldPattern {};
struct IsolationPattern {
  std::filesystem::path folder;
};
using PatternKind = std::variant<BrownfieldPattern, IsolationPattern>;

// A capability written out in place, or the identifier of one.
using CapabilityEntry = std::variant<nlohmann::json, std::string>;

using HeaderValue =
    std::variant<std::string, std::vector<std::string>, std::map<std::string, std::string>>;

// Extra response headers for pages served from the embedded assets.
struct HeaderSettings {
  std::optional<HeaderValue> access_control_allow_credentials;
  std::optional<HeaderValue> access_control_allow_headers;
  std::optional<HeaderValue> access_control_allow_methods;
  std::optional<HeaderValue> access_control_expose_headers;
  std::optional<HeaderValue> access_control_max_age;
  std::optional<HeaderValue> cross_origin_embedder_policy;
  std::optional<HeaderValue> cross_origin_opener_policy;
  std::optional<HeaderValue> cross_origin_resource_policy;
  std::optional<HeaderValue> permissions_policy;
  std::optional<HeaderValue> service_worker_allowed;
  std::optional<HeaderValue> timing_allow_origin;
  std::optional<HeaderValue> x_content_type_options;
  std::optional<HeaderValue> velmo_custom_header;
};

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> content_security_policy;
  std::optional<ContentSecurityPolicy> development_content_security_policy;
  bool freeze_prototype = false;
  std::variant<bool, std::vector<std::string>> disable_csp_modification = false;
  AssetProtocol asset_protocol;
  PatternKind pattern = BrownfieldPattern{};
  std::vector<CapabilityEntry> capabilities;
  std::optional<HeaderSettings> headers;
};

}  // namespace orvanel::config
