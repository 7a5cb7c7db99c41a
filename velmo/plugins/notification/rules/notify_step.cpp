#include "velmo/plugins/notification/rules/notify_step.h"

#include <nlohmann/json.hpp>

#include "velmo/plugins/notification/records/write.h"
#include "velmo/plugins/notification/rules/notification_identity.h"

namespace velmo::plugins::notification {

Result<void> hand_over_notification(NotificationOptions options,
                                    const std::shared_ptr<const NotificationRegistry>& registry,
                                    const NotifySettings& settings, DesktopNotifier& notifier,
                                    const IdSource& draw_id) {
  ToastRequest request{.identity = {},
                       .title = options.title.value_or(settings.product_name.value_or("")),
                       .body = options.body.value_or(""),
                       .sound = options.sound,
                       .buttons = {}};
  // The listener lock, then the action-type lock: never both at once.
  const bool waiting = registry->has_listener(action_event);
  if (waiting && options.action_type_id)
    request.buttons = registry->buttons_of(*options.action_type_id);

  if (!options.id) options.id = draw_id();
  std::optional<std::string> written = write_notification(options);

  if (!settings.executable_path) return std::unexpected(settings.executable_path.error());
  request.identity =
      notification_identity(settings.executable_path->parent_path().string(), settings.identifier);

  AnswerSink answer;
  if (waiting) {
    answer = [registry, written = std::move(written)](std::string_view action_id) {
      // Compact text with sorted keys; kept as JSON, its object keys stay in that order.
      auto record = nlohmann::json::parse(action_event_text(action_id, written), nullptr, false);
      if (!record.is_discarded()) registry->send_to(action_event, record);
    };
  }
  return notifier.show(std::move(request), std::move(answer));
}

}  // namespace velmo::plugins::notification
