#pragma once

#include <nlohmann/json.hpp>

#include "velmo/plugins/notification/records/record_fields.h"

namespace velmo::plugins::notification::detail {

// A map with exactly one key, "at", "interval" or "every", that names the kind.
Decoded<ScheduleRecord> decode_schedule(const nlohmann::json& value, const Place& place);

}  // namespace velmo::plugins::notification::detail
