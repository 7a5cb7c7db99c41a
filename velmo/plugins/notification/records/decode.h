#pragma once

// Decoders of the page's notification records. Each refuses with the text the page is shown
// ("missing field `x`", "duplicate field `x`", "invalid type: …, expected …", …).
// A record is a map, or a sequence of its values in the order of its keys (no longer than its
// list of keys; the values it leaves out count as absent). When a record has several faults,
// the first repeated key is named, else the first refused value in key order, else the first
// missing key.
//
// `value` is the record as the bridge decoded it, `pointer` its JSON pointer inside the call's
// arguments (e.g. "/options"), and `repeated` the call's repeated keys: the decoded value keeps
// only the last of a repeated key, so repeats are found there.

#include <expected>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/ipc/command.h"
#include "velmo/plugins/notification/records/options.h"

namespace velmo::plugins::notification {

template <class T>
using Decoded = std::expected<T, std::string>;

Decoded<NotificationOptions> decode_notification_options(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated);

Decoded<std::vector<ActionTypeRecord>> decode_action_types(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated);

// The "notifications" argument of remove_active: a list of objects with a signed 32-bit "id".
Decoded<std::vector<std::int32_t>> decode_notification_ids(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated);

}  // namespace velmo::plugins::notification
