#pragma once

// What the facility asks of the desktop: show one notification, and for a waiting one hear the
// user's first answer. Each system has its own form (see ../platform_notifier.h).

#include <functional>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/plugins/notification/toast_request.h"

namespace velmo::plugins::notification {

// The action id of a click on the notification itself.
inline constexpr std::string_view tap_action = "tap";

// Called at most once per notification, with tap_action or a button's id.
using AnswerSink = std::move_only_function<void(std::string_view action_id)>;

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Any thread; returns without waiting for the desktop. With an empty `answer` the
  // notification is shown and forgotten. Otherwise `answer` runs on the notifier's own thread
  // when the user clicks the notification or one of its buttons, and never when it is closed
  // unanswered or cannot be shown. Fails only when the notifier cannot take the notification at
  // all (its thread cannot start); a desktop that cannot show it is not a failure.
  virtual Result<void> show(ToastRequest request, AnswerSink answer) = 0;
};

}  // namespace velmo::plugins::notification
