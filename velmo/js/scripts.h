#pragma once

#include <string_view>

// The page scripts, as compiled into the program. Each view lives as long as the process.
namespace velmo::js {

// The command bridge before the framework fills its four slots (encoder, OS name, channel-fetch
// command, bridge key). Injected into top frames only, first of all scripts.
std::string_view bridge_template() noexcept;

// Defines window.__VELMO__; needs the filled bridge to have run before it.
std::string_view page_api_bundle() noexcept;

// Add "autostart" and "notification" to window.__VELMO__; do nothing where it is missing.
std::string_view autostart_api() noexcept;
std::string_view notification_api() noexcept;

// The notification facility's own script: replaces the page's Notification. Holds the slot
// web_notification_slot once, to be filled with "true", "false" or "null".
std::string_view web_notification() noexcept;
inline constexpr std::string_view web_notification_slot = "__TEMPLATE_windows__";

}  // namespace velmo::js
