#include "velmo/commands/arg_decoders.h"

#include "velmo/ipc/command.h"

namespace velmo::commands {

std::expected<std::vector<std::uint8_t>, std::string> decode_bytes(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(ipc::invalid_type_text(value, "a sequence"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_number_integer()) {
      return std::unexpected(ipc::invalid_type_text(element, "u8"));
    }
    const auto number = element.get<std::int64_t>();
    if (element.is_number_unsigned() ? element.get<std::uint64_t>() > 255 : number < 0) {
      return std::unexpected("invalid value: integer `" + element.dump() + "`, expected u8");
    }
    bytes.push_back(static_cast<std::uint8_t>(number));
  }
  return bytes;
}

std::expected<std::vector<std::string>, std::string> decode_strings(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(ipc::invalid_type_text(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto text = ipc::decode_string(element);
    if (!text) return std::unexpected(std::move(text.error()));
    out.push_back(std::move(*text));
  }
  return out;
}

std::expected<ResourceId, std::string> decode_resource_id(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::unexpected(ipc::invalid_type_text(value, "u32"));
  // Values built in process carry non-negative numbers as signed.
  if ((!value.is_number_unsigned() && value.get<std::int64_t>() < 0) ||
      value.get<std::uint64_t>() > 0xffffffffu) {
    return std::unexpected("invalid value: integer `" + value.dump() + "`, expected u32");
  }
  return value.get<std::uint64_t>();
}

}  // namespace velmo::commands
