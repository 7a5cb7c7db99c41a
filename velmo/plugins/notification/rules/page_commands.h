#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "velmo/core/plugin.h"
#include "velmo/plugins/notification/rules/desktop_notifier.h"
#include "velmo/plugins/notification/rules/notification_registry.h"
#include "velmo/plugins/notification/rules/notify_step.h"

namespace velmo::plugins::notification {

// The facility's commands; every other granted name is the bridge's "not found".
inline constexpr std::array<std::string_view, 7> command_names = {
    "notify",        "request_permission", "is_permission_granted", "register_action_types",
    "remove_active", "register_listener",  "remove_listener"};
// Those that run on the application's workers; the listener commands answer at once.
inline constexpr std::array<std::string_view, 5> asynchronous_command_names = {
    "notify", "request_permission", "is_permission_granted", "register_action_types",
    "remove_active"};

// The calling page's channel `id` as a listener's sender; an empty one drops what it is given.
using ChannelOpener =
    std::function<std::function<void(const nlohmann::json&)>(std::uint64_t channel_id)>;

struct NotificationService {
  std::shared_ptr<NotificationRegistry> registry;
  NotifySettings settings;
  std::shared_ptr<DesktopNotifier> notifier;
  IdSource draw_id;
};

// Answers `command` through `reply` when it is one of command_names; false otherwise, with
// `reply` unused.
bool run_page_command(const NotificationService& service, const PluginCommand& command,
                      const ChannelOpener& open_channel, PluginReply& reply);

}  // namespace velmo::plugins::notification
