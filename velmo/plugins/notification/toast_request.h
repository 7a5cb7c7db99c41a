#pragma once

// What the facility hands to the desktop for one notification, settled from the page's options.

#include <optional>
#include <string>
#include <vector>

namespace velmo::plugins::notification {

struct ToastButton {
  std::string id;     // sent back as the action id when the button is clicked
  std::string title;  // the button's label
};

struct ToastRequest {
  std::string identity;  // the application identity the desktop shows it under
  std::string title;
  std::string body;
  std::optional<std::string> sound;  // the page's sound name, as it sent it
  std::vector<ToastButton> buttons;  // empty unless the facility waits for an answer
};

}  // namespace velmo::plugins::notification
