#pragma once

// The decoding rules every notification record shares, once: a record is a map of listed keys
// or a sequence of their values in table order; repeated listed keys, values of the wrong type
// and missing required keys are refused with the page's texts.

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "velmo/ipc/command.h"
#include "velmo/plugins/notification/records/decode.h"

namespace velmo::plugins::notification::detail {

// Where a value sits in the call's arguments, so that the repeats inside it are found.
struct Place {
  std::string pointer;
  std::span<const ipc::RepeatedKey> repeated;

  Place child(std::string_view token) const {
    return {ipc::child_pointer(pointer, token), repeated};
  }
};

template <class Record>
struct Field {
  std::string_view key;
  bool required;
  // Stores a present value into the record; the refusal text otherwise.
  std::optional<std::string> (*read)(Record& record, const nlohmann::json& value,
                                     const Place& place);
};

// The value of each listed key, in table order (null where absent). Refuses a value that is
// neither a map nor a sequence (`expected` names the record), a listed key given twice, and a
// sequence longer than the table.
Decoded<std::vector<const nlohmann::json*>> field_values(const nlohmann::json& value,
                                                         const Place& place,
                                                         std::span<const std::string_view> keys,
                                                         std::string_view expected);

// Faults are reported in this order: the first repeated key, the first refused value in table
// order, the first missing required key.
template <class Record, std::size_t N>
Decoded<Record> decode_record(const nlohmann::json& value, const Place& place,
                              std::string_view expected,
                              const std::array<Field<Record>, N>& fields) {
  std::array<std::string_view, N> keys;
  for (std::size_t i = 0; i < N; ++i) keys[i] = fields[i].key;
  auto values = field_values(value, place, keys, expected);
  if (!values) return std::unexpected(std::move(values.error()));
  Record record{};
  for (std::size_t i = 0; i < N; ++i) {
    const nlohmann::json* field = (*values)[i];
    if (field == nullptr) continue;
    const Place inner = place.child(value.is_array() ? std::to_string(i) : std::string(keys[i]));
    if (auto refused = fields[i].read(record, *field, inner)) return std::unexpected(*refused);
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && (*values)[i] == nullptr) {
      return std::unexpected(ipc::missing_field_text(keys[i]));
    }
  }
  return record;
}

// Calls a value decoder, with the value's place when it takes one.
template <auto Decode>
auto decode_at(const nlohmann::json& value, const Place& place) {
  if constexpr (std::is_invocable_v<decltype(Decode), const nlohmann::json&, const Place&>) {
    return Decode(value, place);
  } else {
    (void)place;
    return Decode(value);
  }
}

template <auto Decode>
using DecodedType = typename decltype(decode_at<Decode>(std::declval<const nlohmann::json&>(),
                                                        std::declval<const Place&>()))::value_type;

// The field reader that stores what `Decode` makes of the value into `Member`.
template <class Record, auto Member, auto Decode>
std::optional<std::string> store(Record& record, const nlohmann::json& value, const Place& place) {
  auto decoded = decode_at<Decode>(value, place);
  if (!decoded) return std::move(decoded.error());
  record.*Member = std::move(*decoded);
  return std::nullopt;
}

// `Decode`, with null counting as absent.
template <auto Decode>
Decoded<std::optional<DecodedType<Decode>>> or_null(const nlohmann::json& value,
                                                    const Place& place) {
  if (value.is_null()) return std::nullopt;
  auto decoded = decode_at<Decode>(value, place);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::optional<DecodedType<Decode>>(std::move(*decoded));
}

// A sequence of what `Decode` accepts.
template <auto Decode>
Decoded<std::vector<DecodedType<Decode>>> list_of(const nlohmann::json& value, const Place& place) {
  if (!value.is_array()) return std::unexpected(ipc::invalid_type_text(value, "a sequence"));
  std::vector<DecodedType<Decode>> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto decoded = decode_at<Decode>(value[i], place.child(std::to_string(i)));
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    out.push_back(std::move(*decoded));
  }
  return out;
}

inline constexpr auto text_or_null = or_null<ipc::decode_string>;

Decoded<std::int32_t> decode_i32(const nlohmann::json& value);
Decoded<std::uint8_t> decode_u8(const nlohmann::json& value);

}  // namespace velmo::plugins::notification::detail
