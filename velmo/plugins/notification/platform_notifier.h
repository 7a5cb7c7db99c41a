#pragma once

// This system's desktop notifier (linux/: the desktop's notification server over D-Bus).

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "velmo/diag/error.h"
#include "velmo/plugins/notification/rules/desktop_notifier.h"

namespace velmo::plugins::notification {

// Who the notifications come from, as the desktop shows them.
struct NotifierSender {
  std::string app_name;  // the product name
  std::string app_icon;  // the product icon: a themed icon name
  std::string desktop_entry;
};

// Starts the notifier's one thread, named `name`, whose body returns soon after its token asks
// it to stop; the application's workers give one that they join when the application ends.
using ThreadStarter =
    std::function<Result<void>(std::string name, std::move_only_function<void(std::stop_token)>)>;

// Starts no thread until the first notification.
std::shared_ptr<DesktopNotifier> make_platform_notifier(NotifierSender sender,
                                                        ThreadStarter start_thread);

}  // namespace velmo::plugins::notification
