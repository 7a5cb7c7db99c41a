#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "velmo/diag/error.h"
#include "velmo/plugins/notification/records/options.h"
#include "velmo/plugins/notification/rules/desktop_notifier.h"
#include "velmo/plugins/notification/rules/notification_registry.h"

namespace velmo::plugins::notification {

// What the facility settles from the application once, while it is built.
struct NotifySettings {
  std::string identifier;
  std::optional<std::string> product_name;
  Result<std::filesystem::path> executable_path =
      std::unexpected(Error{ErrorKind::not_found, "the executable's path is not known"});
};

// A random notification id, for options that give none.
using IdSource = std::function<std::int32_t()>;

// notify once its options are decoded: settles the request (title, else the product name),
// waits for an answer only while a page listens for "actionPerformed", gives buttons only
// then and only for a registered action type, settles the identity and hands the notification
// to the desktop. An answer later goes to every "actionPerformed" listener of that moment.
// Fails with the system's error when the executable's path is unknown or the notifier cannot
// take the notification; nothing is shown then.
Result<void> hand_over_notification(NotificationOptions options,
                                    const std::shared_ptr<const NotificationRegistry>& registry,
                                    const NotifySettings& settings, DesktopNotifier& notifier,
                                    const IdSource& draw_id);

}  // namespace velmo::plugins::notification
