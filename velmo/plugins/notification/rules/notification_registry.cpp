#include "velmo/plugins/notification/rules/notification_registry.h"

#include <algorithm>

namespace velmo::plugins::notification {

void NotificationRegistry::add_listener(ListenerEntry entry) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.push_back(std::move(entry));
}

void NotificationRegistry::remove_listeners(std::string_view event, std::uint64_t channel_id) {
  std::lock_guard lock(listeners_mutex_);
  std::erase_if(listeners_, [&](const ListenerEntry& entry) {
    return entry.event == event && entry.channel_id == channel_id;
  });
}

bool NotificationRegistry::has_listener(std::string_view event) const {
  std::lock_guard lock(listeners_mutex_);
  return std::ranges::any_of(listeners_,
                             [&](const ListenerEntry& entry) { return entry.event == event; });
}

void NotificationRegistry::send_to(std::string_view event, const nlohmann::json& message) const {
  std::lock_guard lock(listeners_mutex_);
  for (const auto& entry : listeners_) {
    if (entry.event == event && entry.send) entry.send(message);
  }
}

void NotificationRegistry::register_action_types(std::vector<ActionTypeRecord> types) {
  std::lock_guard lock(action_types_mutex_);
  for (auto& type : types) {
    std::string id = type.id;
    action_types_.insert_or_assign(std::move(id), std::move(type));
  }
}

std::vector<ToastButton> NotificationRegistry::buttons_of(std::string_view id) const {
  std::lock_guard lock(action_types_mutex_);
  std::vector<ToastButton> buttons;
  auto found = action_types_.find(id);
  if (found == action_types_.end()) return buttons;
  for (const auto& action : found->second.actions) {
    buttons.push_back(ToastButton{.id = action.id, .title = action.title});
  }
  return buttons;
}

}  // namespace velmo::plugins::notification
