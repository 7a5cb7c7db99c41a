#include "velmo/commands/arg_decoders.h"

#include "velmo/ipc/command.h"

namespace velmo::commands {

std::expected<std::vector<std::uint8_t>, std::string> decode_bytes(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(ipc::invalid_type_text(value, "a sequence"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& element : value) {
    auto number = ipc::decode_integer_in(element, 0, 255, "u8");
    if (!number) return std::unexpected(std::move(number.error()));
    bytes.push_back(static_cast<std::uint8_t>(*number));
  }
  return bytes;
}

std::expected<ResourceId, std::string> decode_resource_id(const nlohmann::json& value) {
  auto number = ipc::decode_u32(value);
  if (!number) return std::unexpected(std::move(number.error()));
  return *number;
}

}  // namespace velmo::commands
