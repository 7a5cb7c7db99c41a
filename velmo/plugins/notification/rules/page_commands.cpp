#include "velmo/plugins/notification/rules/page_commands.h"

#include <expected>
#include <limits>
#include <string>

#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"
#include "velmo/plugins/notification/records/decode.h"

namespace velmo::plugins::notification {
namespace {

using json = nlohmann::json;
template <class T>
using Arg = std::expected<T, std::string>;

// The argument `key`, or null when it is absent; arguments that are not an object lack every
// key.
const json* find_argument(const PluginCommand& command, std::string_view key) {
  if (!command.args.is_object()) return nullptr;
  auto found = command.args.find(key);
  return found == command.args.end() ? nullptr : &*found;
}

std::string missing(const PluginCommand& command, std::string_view key) {
  return ipc::invalid_args_text(key, command.command, ipc::missing_key_text(command.command, key));
}

// A required argument decoded by `decode(value)`, its refusal wrapped for the page.
template <class T, class Decode>
Arg<T> required(const PluginCommand& command, std::string_view key, Decode decode) {
  const json* value = find_argument(command, key);
  if (value == nullptr) return std::unexpected(missing(command, key));
  Arg<T> decoded = decode(*value);
  if (!decoded) {
    return std::unexpected(ipc::invalid_args_text(key, command.command, decoded.error()));
  }
  return decoded;
}

// A record decoder of ../records/decode.h, handed the argument's pointer and the call's repeats.
template <class Decoder>
auto record_decoder(const PluginCommand& command, std::string_view key, Decoder decoder) {
  return [&command, key, decoder](const json& value) {
    return decoder(value, "/" + std::string(key), command.repeated_keys);
  };
}

Arg<std::uint64_t> decode_listener_channel(const json& value) {
  auto id = ipc::decode_channel_ref(value);
  if (id && *id <= std::numeric_limits<std::uint32_t>::max()) return *id;
  const std::string received = value.is_string() ? value.get<std::string>() : value.dump();
  return std::unexpected("invalid channel value `" + received +
                         "`, expected a string in the `__CHANNEL__:ID` format");
}

Result<json> rejected(std::string text) {
  return fail(ErrorKind::invalid, std::move(text));
}

Result<json> notify(const NotificationService& service, const PluginCommand& command) {
  auto options = required<NotificationOptions>(
      command, "options", record_decoder(command, "options", decode_notification_options));
  if (!options) return rejected(std::move(options.error()));
  auto handed = hand_over_notification(std::move(*options), service.registry, service.settings,
                                       *service.notifier, service.draw_id);
  if (!handed) return std::unexpected(std::move(handed.error()));
  return nullptr;
}

Result<json> register_action_types(const NotificationService& service,
                                   const PluginCommand& command) {
  auto types = required<std::vector<ActionTypeRecord>>(
      command, "types", record_decoder(command, "types", decode_action_types));
  if (!types) return rejected(std::move(types.error()));
  service.registry->register_action_types(std::move(*types));
  return nullptr;
}

Result<json> remove_active(const PluginCommand& command) {
  if (!command.args.is_object() && !command.args.is_null()) {
    return rejected(missing(command, "notifications"));
  }
  const json* list = find_argument(command, "notifications");
  if (list == nullptr || list->is_null()) return nullptr;
  auto ids = required<std::vector<std::int32_t>>(
      command, "notifications", record_decoder(command, "notifications", decode_notification_ids));
  if (!ids) return rejected(std::move(ids.error()));
  // Notifications the desktop shows belong to the desktop: the list is checked, not acted on.
  return nullptr;
}

Result<json> register_listener(const NotificationService& service, const PluginCommand& command,
                               const ChannelOpener& open_channel) {
  auto event = required<std::string>(command, "event", ipc::decode_string);
  if (!event) return rejected(std::move(event.error()));
  auto channel = required<std::uint64_t>(command, "handler", decode_listener_channel);
  if (!channel) return rejected(std::move(channel.error()));
  service.registry->add_listener(ListenerEntry{
      .event = std::move(*event), .channel_id = *channel, .send = open_channel(*channel)});
  return nullptr;
}

Result<json> remove_listener(const NotificationService& service, const PluginCommand& command) {
  auto event = required<std::string>(command, "event", ipc::decode_string);
  if (!event) return rejected(std::move(event.error()));
  auto channel = required<std::uint32_t>(command, "channelId", ipc::decode_u32);
  if (!channel) return rejected(std::move(channel.error()));
  service.registry->remove_listeners(*event, *channel);
  return nullptr;
}

}  // namespace

bool run_page_command(const NotificationService& service, const PluginCommand& command,
                      const ChannelOpener& open_channel, PluginReply& reply) {
  const std::string& name = command.command;
  if (name == "notify") {
    reply(notify(service, command));
  } else if (name == "request_permission") {
    reply(json("granted"));
  } else if (name == "is_permission_granted") {
    reply(json(true));
  } else if (name == "register_action_types") {
    reply(register_action_types(service, command));
  } else if (name == "remove_active") {
    reply(remove_active(command));
  } else if (name == "register_listener") {
    reply(register_listener(service, command, open_channel));
  } else if (name == "remove_listener") {
    reply(remove_listener(service, command));
  } else {
    return false;
  }
  return true;
}

}  // namespace velmo::plugins::notification
