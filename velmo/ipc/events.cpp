#include "velmo/ipc/events.h"

#include <algorithm>

namespace velmo::ipc {
namespace {

using json = nlohmann::json;
using Kind = EventTarget::Kind;

bool is_labelled(Kind kind) {
  return kind != Kind::any && kind != Kind::app;
}

// A window's own events reach listeners for that window, whatever kind names it.
bool names_window(const EventTarget& target, std::string_view label) {
  return (target.kind == Kind::window || target.kind == Kind::webview_window ||
          target.kind == Kind::any_label) &&
         target.label == label;
}

std::expected<std::string, std::string> decode_event_name(const json& value) {
  auto name = decode_string(value);
  if (!name) return name;
  if (!is_valid_event_name(*name)) {
    return std::unexpected(
        "event names hold only letters, digits and the characters `-`, `/`, `:` and `_`");
  }
  return name;
}

std::expected<std::uint64_t, std::string> decode_listener_id(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  return std::unexpected(invalid_type_text(value, "u64"));
}

std::expected<json, std::string> any_value(const json& value) {
  return value;
}

}  // namespace

std::expected<EventTarget, std::string> decode_event_target(const json& value) {
  if (!value.is_object()) return std::unexpected(invalid_type_text(value, "an event target"));
  auto kind = value.find("kind");
  if (kind == value.end()) return std::unexpected(std::string("missing field `kind`"));
  if (!kind->is_string()) return std::unexpected(invalid_type_text(*kind, "a target kind"));
  static constexpr std::pair<std::string_view, Kind> kinds[] = {
      {"Any", Kind::any},         {"AnyLabel", Kind::any_label},
      {"App", Kind::app},         {"Window", Kind::window},
      {"Webview", Kind::webview}, {"WebviewWindow", Kind::webview_window},
  };
  const auto& text = kind->get_ref<const std::string&>();
  auto found =
      std::ranges::find(kinds, std::string_view(text), &std::pair<std::string_view, Kind>::first);
  if (found == std::end(kinds)) return std::unexpected("unknown target kind `" + text + "`");
  EventTarget target{found->second, {}};
  if (is_labelled(target.kind)) {
    auto label = value.find("label");
    if (label == value.end()) return std::unexpected(std::string("missing field `label`"));
    auto decoded = decode_string(*label);
    if (!decoded) return std::unexpected(decoded.error());
    target.label = std::move(*decoded);
  }
  return target;
}

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

bool target_reaches(const EventTarget& to, const EventTarget& listener) {
  if (listener.kind == Kind::any || to.kind == Kind::any) return true;
  if (to.kind == Kind::app || listener.kind == Kind::app) return to.kind == listener.kind;
  if (to.label != listener.label) return false;
  if (to.kind == Kind::any_label || listener.kind == Kind::any_label) return true;
  // A web view window is both a window and a web view of that label.
  if (to.kind == Kind::webview_window || listener.kind == Kind::webview_window) return true;
  return to.kind == listener.kind;
}

std::uint64_t EventHub::listen(std::string event, EventTarget target, std::string webview_label,
                               std::uint64_t channel) {
  auto sink = std::make_shared<Channel>(channel, std::move(webview_label), pages_, data_);
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  listeners_.push_back({id, std::move(event), std::move(target), std::move(sink)});
  return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.event == event;
  });
}

void EventHub::emit(std::string_view event, const json& payload,
                    const std::optional<EventTarget>& to) {
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Channel>>> reached;
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      if (listener.event == event && (!to || target_reaches(*to, listener.target))) {
        reached.emplace_back(listener.id, listener.channel);
      }
    }
  }
  // Sent outside the lock: a page gone meanwhile only loses its own message.
  for (const auto& [id, channel] : reached) {
    (void)channel->send(json{{"event", event}, {"id", id}, {"payload", payload}});
  }
}

void EventHub::forget_webview(std::string_view label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.channel->webview_label() == label;
  });
}

bool EventHub::listens_for_window(std::string_view event, std::string_view label) const {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(listeners_, [&](const Listener& listener) {
    return listener.event == event && names_window(listener.target, label);
  });
}

bool EventCommands::handle(const Invocation& call, Responder& responder) {
  const std::string& command = call.command;
  if (command == "listen") {
    auto event = required_arg<std::string>(call, "event", decode_event_name);
    if (!event) return responder.reject(event.error()), true;
    auto target = required_arg<EventTarget>(call, "target", decode_event_target);
    if (!target) return responder.reject(target.error()), true;
    auto channel = required_arg<std::uint64_t>(call, "handler", decode_channel_ref);
    if (!channel) return responder.reject(channel.error()), true;
    responder.resolve(
        hub_->listen(std::move(*event), std::move(*target), call.webview.label(), *channel));
    return true;
  }
  if (command == "unlisten") {
    auto event = required_arg<std::string>(call, "event", decode_event_name);
    if (!event) return responder.reject(event.error()), true;
    auto id = required_arg<std::uint64_t>(call, "eventId", decode_listener_id);
    if (!id) return responder.reject(id.error()), true;
    hub_->unlisten(*event, *id);
    responder.resolve(nullptr);
    return true;
  }
  if (command == "emit" || command == "emit_to") {
    std::optional<EventTarget> to;
    if (command == "emit_to") {
      auto target = required_arg<EventTarget>(call, "target", decode_event_target);
      if (!target) return responder.reject(target.error()), true;
      to = std::move(*target);
    }
    auto event = required_arg<std::string>(call, "event", decode_event_name);
    if (!event) return responder.reject(event.error()), true;
    auto payload = optional_arg<json>(call, "payload", any_value);
    if (!payload) return responder.reject(payload.error()), true;
    hub_->emit(*event, payload->value_or(json(nullptr)), to);
    responder.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace velmo::ipc
