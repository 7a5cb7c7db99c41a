#pragma once

// Decoders for the argument shapes the built-in groups share.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "velmo/core/resource_table.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// An array of integers 0..255 (typed arrays travel so).
std::expected<std::vector<std::uint8_t>, std::string> decode_bytes(const nlohmann::json& value);
using ipc::decode_strings;
std::expected<ResourceId, std::string> decode_resource_id(const nlohmann::json& value);

}  // namespace velmo::commands
