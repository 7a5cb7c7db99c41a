#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "velmo/core/context.h"
#include "velmo/core/plugin.h"
#include "velmo/plugins/notification/platform_notifier.h"
#include "velmo/plugins/notification/rules/desktop_notifier.h"

namespace velmo::plugins::notification {

inline constexpr std::string_view facility_name = "notification";

using NotifierFactory =
    std::function<std::shared_ptr<DesktopNotifier>(const Context&, ThreadStarter)>;

struct FacilityOptions {
  // The desktop the notifications go to; by default this system's own (platform_notifier.h).
  NotifierFactory notifier;
};

// The facility "notification". Its set-up step keeps an empty NotificationRegistry in the
// application's state and touches nothing outside the process; nothing is shown until a page
// asks. Its page script replaces the page's Notification, with the permission granted.
PluginParts notification_facility(FacilityOptions options = {});

}  // namespace velmo::plugins::notification
