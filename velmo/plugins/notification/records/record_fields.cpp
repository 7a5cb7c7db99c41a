#include "velmo/plugins/notification/records/record_fields.h"

#include <algorithm>
#include <limits>

namespace velmo::plugins::notification::detail {

Decoded<std::vector<const nlohmann::json*>> field_values(const nlohmann::json& value,
                                                         const Place& place,
                                                         std::span<const std::string_view> keys,
                                                         std::string_view expected) {
  std::vector<const nlohmann::json*> values(keys.size(), nullptr);
  if (value.is_array()) {
    if (value.size() > keys.size()) {
      return std::unexpected("invalid value: sequence of " + std::to_string(value.size()) +
                             " elements, expected at most " + std::to_string(keys.size()) +
                             " elements");
    }
    for (std::size_t i = 0; i < value.size(); ++i) values[i] = &value[i];
    return values;
  }
  if (!value.is_object()) return std::unexpected(ipc::invalid_type_text(value, expected));
  // Repeats of keys the record does not list are ignored like the keys themselves.
  for (const auto& repeated : place.repeated) {
    if (repeated.parent == place.pointer && std::ranges::find(keys, repeated.key) != keys.end()) {
      return std::unexpected(ipc::duplicate_field_text(repeated.key));
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (auto found = value.find(keys[i]); found != value.end()) values[i] = &*found;
  }
  return values;
}

Decoded<std::int32_t> decode_i32(const nlohmann::json& value) {
  auto number = ipc::decode_integer_in(value, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max(), "i32");
  if (!number) return std::unexpected(std::move(number.error()));
  return static_cast<std::int32_t>(*number);
}

Decoded<std::uint8_t> decode_u8(const nlohmann::json& value) {
  auto number = ipc::decode_integer_in(value, 0, 255, "u8");
  if (!number) return std::unexpected(std::move(number.error()));
  return static_cast<std::uint8_t>(*number);
}

}  // namespace velmo::plugins::notification::detail
