#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/plugins/notification/platform_notifier.h"
#include "velmo/plugins/notification/toast_request.h"

namespace velmo::plugins::notification::linux_desktop {

// The action key of a click on the notification itself.
inline constexpr std::string_view default_action = "default";

// What the server announced through GetCapabilities that the facility uses.
struct ServerCapabilities {
  bool actions = false;
  bool body_markup = false;
};

ServerCapabilities read_capabilities(const std::vector<std::string>& announced);

// The arguments of one Notify call.
struct NotifyCall {
  std::string app_name;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // key, label, key, label, …
  std::string desktop_entry;
  bool suppress_sound = true;
  std::optional<std::string> sound_name;
  std::int32_t expire_timeout = -1;  // the server's own
};

// Actions only for a waiting notification on a server that has them: "default" first, then
// one pair per button in order. The body is escaped where the server reads markup.
NotifyCall notify_call(const ToastRequest& request, const NotifierSender& sender,
                       ServerCapabilities capabilities, bool waiting);

}  // namespace velmo::plugins::notification::linux_desktop
