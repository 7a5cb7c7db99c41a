#pragma once

// What a command group implements, and what the bridge hands it for one admitted call.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/handles.h"
#include "velmo/core/repeated_key.h"
#include "velmo/diag/error.h"

namespace velmo::ipc {

using RepeatedKey = velmo::RepeatedKey;

// The pointer of `token` (a member's key, or an element's index in decimal) inside the value at
// `parent`, in the form RepeatedKey::parent takes.
std::string child_pointer(std::string_view parent, std::string_view token);

// One admitted call. `plugin` is the group name of "plugin:<group>|<command>"; for an
// application command (a key without the "plugin:" form) it is empty and `command` is the key.
struct Invocation {
  std::string plugin;
  std::string command;
  nlohmann::json args;
  std::vector<RepeatedKey> repeated_keys;
  WindowHandle window;
  WebViewHandle webview;
  AppHandle app;
};

// The answer of one call: resolves or rejects it exactly once; later answers are ignored.
// Usable from any thread (the bridge's sink posts to the loop). Dropping it unanswered rejects
// the call, so the page's promise never hangs.
class Responder {
 public:
  using Sink = std::move_only_function<void(bool ok, nlohmann::json value)>;

  explicit Responder(Sink sink);
  Responder(Responder&&) noexcept = default;
  // The answer this one still owed is given as the rejection of a dropped responder.
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(nlohmann::json value) const;
  void reject(nlohmann::json error) const;
  // Rejects with the error's message, as the page sees it.
  void reject(const Error& error) const;
  // Resolves with the value or rejects with the error's message.
  void answer(Result<nlohmann::json> result) const;
  bool answered() const;

 private:
  struct State {
    std::mutex mutex;
    Sink sink;
  };
  void send(bool ok, nlohmann::json value) const;
  void reject_if_unanswered() noexcept;
  std::shared_ptr<State> state_;
};

// A command group of the framework, e.g. "window" for "plugin:window|set_size".
class CommandGroup {
 public:
  virtual ~CommandGroup() = default;
  virtual std::string_view name() const = 0;
  // False when `call.command` is not one of the group's; the responder is then left unanswered
  // and the bridge rejects with "Command <name> not found". A group that answers later moves the
  // responder out.
  virtual bool handle(const Invocation& call, Responder& responder) = 0;
  // Whether the bridge calls handle() for `command` on one of the application's workers rather
  // than on the loop thread (see velmo/core/task_pool.h for what a worker may do).
  virtual bool is_asynchronous(std::string_view command) const {
    (void)command;
    return false;
  }
};

// The groups one application's bridge consults, looked up by exact name. Filled while the
// application is built; read-only afterwards.
class CommandRegistry {
 public:
  // Replaces a group of the same name.
  void add(std::shared_ptr<CommandGroup> group);
  CommandGroup* find(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups_;
};

// --- Rejection texts -------------------------------------------------------------------------

// "Command <command> not found"
std::string not_found_text(std::string_view command);
// "command failed: <what>", for a handler that threw.
std::string handler_failure_text(std::string_view what);
// "command <command> missing required key <key>"
std::string missing_key_text(std::string_view command, std::string_view key);
// "invalid args `<key>` for command `<command>`: <inner>"
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view inner);

// --- Argument decoding -----------------------------------------------------------------------

// A decoder for one argument value: the refusal text, or the value.
template <class T>
using ArgDecoder = std::function<std::expected<T, std::string>(const nlohmann::json&)>;

// Reads `key` of the call's arguments. Missing key (or arguments that are not an object): the
// missing-key text; a refused value or a repeated key inside it: the decoder's text. Both come
// wrapped as invalid_args_text. Null counts as missing only for optional_arg.
template <class T>
std::expected<T, std::string> required_arg(const Invocation& call, std::string_view key,
                                           const ArgDecoder<T>& decode);
template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const Invocation& call,
                                                          std::string_view key,
                                                          const ArgDecoder<T>& decode);

// Plain decoders with the usual texts ("invalid type: <found>, expected <what>").
std::expected<std::string, std::string> decode_string(const nlohmann::json& value);
std::expected<bool, std::string> decode_bool(const nlohmann::json& value);
std::expected<double, std::string> decode_number(const nlohmann::json& value);
std::expected<std::int64_t, std::string> decode_integer(const nlohmann::json& value);
std::expected<std::uint32_t, std::string> decode_u32(const nlohmann::json& value);
// An integer from `min` to `max`; `expected` names the range in the texts ("u8", "i32").
std::expected<std::int64_t, std::string> decode_integer_in(const nlohmann::json& value,
                                                           std::int64_t min, std::int64_t max,
                                                           std::string_view expected);
// A list of strings ("invalid type: <found>, expected a sequence" for anything else).
std::expected<std::vector<std::string>, std::string> decode_strings(const nlohmann::json& value);

// A repeated key directly inside the argument `key` (an object), as
// "duplicate field `<name>`"; nothing when there is none.
std::optional<std::string> repeated_key_text(const Invocation& call, std::string_view key);

// "invalid type: <what the value is>, expected <expected>"
std::string invalid_type_text(const nlohmann::json& value, std::string_view expected);
// "invalid value: <what the value is>, expected <expected>"
std::string invalid_value_text(const nlohmann::json& value, std::string_view expected);
// "duplicate field `<key>`" and "missing field `<key>`"
std::string duplicate_field_text(std::string_view key);
std::string missing_field_text(std::string_view key);

template <class T>
std::expected<T, std::string> required_arg(const Invocation& call, std::string_view key,
                                           const ArgDecoder<T>& decode) {
  const nlohmann::json* value = nullptr;
  if (call.args.is_object()) {
    auto found = call.args.find(key);
    if (found != call.args.end()) value = &*found;
  }
  if (value == nullptr) {
    return std::unexpected(
        invalid_args_text(key, call.command, missing_key_text(call.command, key)));
  }
  if (auto repeated = repeated_key_text(call, key)) {
    return std::unexpected(invalid_args_text(key, call.command, *repeated));
  }
  auto decoded = decode(*value);
  if (!decoded) return std::unexpected(invalid_args_text(key, call.command, decoded.error()));
  return std::move(*decoded);
}

template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const Invocation& call,
                                                          std::string_view key,
                                                          const ArgDecoder<T>& decode) {
  if (!call.args.is_object()) {
    return std::unexpected(
        invalid_args_text(key, call.command, missing_key_text(call.command, key)));
  }
  auto found = call.args.find(key);
  if (found == call.args.end() || found->is_null()) return std::optional<T>{};
  auto decoded = required_arg<T>(call, key, decode);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::optional<T>(std::move(*decoded));
}

}  // namespace velmo::ipc
