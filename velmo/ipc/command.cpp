#include "velmo/ipc/command.h"

#include <cmath>
#include <limits>

namespace velmo::ipc {

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

Responder::~Responder() {
  reject_if_unanswered();
}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    reject_if_unanswered();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Responder::reject_if_unanswered() noexcept {
  // A moved-from responder has no state; one still unanswered must not leave the page waiting.
  if (!state_ || answered()) return;
  try {
    send(false, "the command ended without an answer");
  } catch (...) {
    // Nothing is left to tell: the page's promise is rejected by the engine when its reply goes.
  }
}

void Responder::send(bool ok, nlohmann::json value) const {
  if (!state_) return;  // moved from: the answer belongs to the one it went to
  Sink sink;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->sink) return;
    sink = std::move(state_->sink);
    state_->sink = nullptr;
  }
  sink(ok, std::move(value));
}

void Responder::resolve(nlohmann::json value) const {
  send(true, std::move(value));
}
void Responder::reject(nlohmann::json error) const {
  send(false, std::move(error));
}
void Responder::reject(const Error& error) const {
  send(false, error.message);
}

void Responder::answer(Result<nlohmann::json> result) const {
  if (result)
    resolve(std::move(*result));
  else
    reject(result.error());
}

bool Responder::answered() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return !state_->sink;
}

void CommandRegistry::add(std::shared_ptr<CommandGroup> group) {
  std::string name(group->name());
  groups_[std::move(name)] = std::move(group);
}

CommandGroup* CommandRegistry::find(std::string_view name) const {
  auto found = groups_.find(name);
  return found == groups_.end() ? nullptr : found->second.get();
}

std::string not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string handler_failure_text(std::string_view what) {
  return "command failed: " + std::string(what);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view inner) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(inner);
}

namespace {

std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string: return "string " + value.dump();
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string invalid_type_text(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> decode_string(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type_text(value, "a string"));
  return value.get<std::string>();
}

std::expected<bool, std::string> decode_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

std::expected<double, std::string> decode_number(const nlohmann::json& value) {
  if (!value.is_number()) return std::unexpected(invalid_type_text(value, "f64"));
  return value.get<double>();
}

std::expected<std::int64_t, std::string> decode_integer(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected("invalid value: " + describe(value) + ", expected i64");
    }
    return value.get<std::int64_t>();
  }
  return std::unexpected(invalid_type_text(value, "i64"));
}

std::expected<std::uint32_t, std::string> decode_u32(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::unexpected(invalid_type_text(value, "u32"));
  // In-process values hold non-negative numbers as signed integers; only the value counts.
  if (value.is_number_unsigned()) {
    auto wide = value.get<std::uint64_t>();
    if (wide <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(wide);
  } else {
    auto wide = value.get<std::int64_t>();
    if (wide >= 0 && wide <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(wide);
    }
  }
  return std::unexpected("invalid value: " + describe(value) + ", expected u32");
}

std::optional<std::string> repeated_key_text(const Invocation& call, std::string_view key) {
  std::string parent = "/" + std::string(key);
  for (const auto& repeated : call.repeated_keys) {
    if (repeated.parent == parent) return "duplicate field `" + repeated.key + "`";
  }
  return std::nullopt;
}

}  // namespace velmo::ipc
