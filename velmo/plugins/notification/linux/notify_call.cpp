#include "velmo/plugins/notification/linux/notify_call.h"

#include <algorithm>

#include "velmo/plugins/notification/linux/sound_hint.h"
#include "velmo/plugins/notification/toast/xml_text.h"

namespace velmo::plugins::notification::linux_desktop {

ServerCapabilities read_capabilities(const std::vector<std::string>& announced) {
  auto has = [&](std::string_view name) {
    return std::ranges::find(announced, name) != announced.end();
  };
  return ServerCapabilities{.actions = has("actions"), .body_markup = has("body-markup")};
}

NotifyCall notify_call(const ToastRequest& request, const NotifierSender& sender,
                       ServerCapabilities capabilities, bool waiting) {
  const SoundHint sound = sound_hint(request.sound);
  NotifyCall call{
      .app_name = sender.app_name,
      .app_icon = sender.app_icon,
      .summary = request.title,
      .body = capabilities.body_markup ? escaped_xml_text(request.body) : request.body,
      .actions = {},
      .desktop_entry = sender.desktop_entry,
      .suppress_sound = sound.silent,
      .sound_name = sound.theme_name ? std::optional<std::string>(*sound.theme_name) : std::nullopt,
      .expire_timeout = -1,
  };
  if (waiting && capabilities.actions) {
    // The server shows the default action's label nowhere or as the notification's own click.
    call.actions = {std::string(default_action), request.title};
    for (const auto& button : request.buttons) {
      call.actions.push_back(button.id);
      call.actions.push_back(button.title);
    }
  }
  return call;
}

}  // namespace velmo::plugins::notification::linux_desktop
