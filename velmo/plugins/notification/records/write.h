#pragma once

// What a listener for "actionPerformed" is sent: compact JSON, keys in ascending byte order.

#include <optional>
#include <string>
#include <string_view>

#include "velmo/plugins/notification/records/options.h"

namespace velmo::plugins::notification {

// The options written back with every default filled in and all 23 keys present. Nothing when
// they cannot be written back (a schedule year outside 0000..9999, an offset with a seconds
// part).
// `options.id` must be set.
std::optional<std::string> write_notification(const NotificationOptions& options);

// {"actionId": …, "inputValue": null, "notification": <notification or null>}
std::string action_event_text(std::string_view action_id,
                              const std::optional<std::string>& notification);

}  // namespace velmo::plugins::notification
