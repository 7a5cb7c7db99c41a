#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/plugins/notification/records/options.h"
#include "velmo/plugins/notification/toast_request.h"

namespace velmo::plugins::notification {

// The event whose listeners hear the user's answers.
inline constexpr std::string_view action_event = "actionPerformed";

// A page's listener: sends one message on its channel; the outcome is the channel's affair.
struct ListenerEntry {
  std::string event;
  std::uint64_t channel_id = 0;
  std::function<void(const nlohmann::json& message)> send;
};

// The facility's state in one application. The listener list and the action-type map each
// have a lock of their own, and nothing here holds both.
class NotificationRegistry {
 public:
  void add_listener(ListenerEntry entry);
  // Every entry of `event` on channel `channel_id`; the others keep their order.
  void remove_listeners(std::string_view event, std::uint64_t channel_id);
  bool has_listener(std::string_view event) const;
  // To every listener of `event`, in registration order, under the listener lock.
  void send_to(std::string_view event, const nlohmann::json& message) const;

  // Each replaces an earlier record of the same id.
  void register_action_types(std::vector<ActionTypeRecord> types);
  // The registered actions of `id` as buttons, in order; none for an unknown id.
  std::vector<ToastButton> buttons_of(std::string_view id) const;

 private:
  mutable std::mutex listeners_mutex_;
  std::vector<ListenerEntry> listeners_;
  mutable std::mutex action_types_mutex_;
  std::map<std::string, ActionTypeRecord, std::less<>> action_types_;
};

}  // namespace velmo::plugins::notification
