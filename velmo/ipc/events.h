#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"

namespace velmo::ipc {

// The event the framework raises when a window is asked to close.
inline constexpr std::string_view close_requested_event = "velmo://close-requested";

// Who an event is for, or who a listener listens for.
struct EventTarget {
  enum class Kind { any, any_label, app, window, webview, webview_window };
  Kind kind = Kind::any;
  std::string label;  // for the labelled kinds

  bool operator==(const EventTarget&) const = default;
};

// {"kind": "Any"|"App"} or {"kind": "AnyLabel"|"Window"|"Webview"|"WebviewWindow", "label": s}.
std::expected<EventTarget, std::string> decode_event_target(const nlohmann::json& value);

// Letters, digits and `-`, `/`, `:`, `_`; not empty.
bool is_valid_event_name(std::string_view name);

// Whether a listener for `listener` hears an event sent to `to`.
bool target_reaches(const EventTarget& to, const EventTarget& listener);

// The page listeners of every web view, and the delivery of events to them.
class EventHub {
 public:
  EventHub(std::shared_ptr<PageSet> pages, std::shared_ptr<ChannelData> data)
      : pages_(std::move(pages)), data_(std::move(data)) {}

  // The listener's id, as the page gets it back.
  std::uint64_t listen(std::string event, EventTarget target, std::string webview_label,
                       std::uint64_t channel);
  // An unknown id is no error: the listener may already be gone.
  void unlisten(std::string_view event, std::uint64_t id);

  // To every listener of `event` (`to` absent), or to those `to` reaches.
  void emit(std::string_view event, const nlohmann::json& payload,
            const std::optional<EventTarget>& to = std::nullopt);
  // Drops the listeners a web view's earlier document registered.
  void forget_webview(std::string_view label);
  // A listener of `event` registered for the window `label` itself (not one for any target).
  bool listens_for_window(std::string_view event, std::string_view label) const;

 private:
  struct Listener {
    std::uint64_t id;
    std::string event;
    EventTarget target;
    std::shared_ptr<Channel> channel;
  };

  std::shared_ptr<PageSet> pages_;
  std::shared_ptr<ChannelData> data_;
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

// The page commands "plugin:event|listen", "unlisten", "emit" and "emit_to".
class EventCommands : public CommandGroup {
 public:
  explicit EventCommands(std::shared_ptr<EventHub> hub) : hub_(std::move(hub)) {}
  std::string_view name() const override { return "event"; }
  bool handle(const Invocation& call, Responder& responder) override;

 private:
  std::shared_ptr<EventHub> hub_;
};

}  // namespace velmo::ipc
