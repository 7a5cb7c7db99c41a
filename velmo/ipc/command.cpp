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

std::string invalid_value_text(const nlohmann::json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string duplicate_field_text(std::string_view key) {
  return "duplicate field `" + std::string(key) + "`";
}

std::string missing_field_text(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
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

std::expected<std::int64_t, std::string> decode_integer_in(const nlohmann::json& value,
                                                           std::int64_t min, std::int64_t max,
                                                           std::string_view expected) {
  if (!value.is_number_integer()) return std::unexpected(invalid_type_text(value, expected));
  // In-process values hold non-negative numbers as signed integers; only the value counts.
  const bool fits = value.is_number_unsigned()
                        ? max >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                        : value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
  if (!fits) return std::unexpected(invalid_value_text(value, expected));
  return value.get<std::int64_t>();
}

std::expected<std::int64_t, std::string> decode_integer(const nlohmann::json& value) {
  return decode_integer_in(value, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max(), "i64");
}

std::expected<std::uint32_t, std::string> decode_u32(const nlohmann::json& value) {
  auto number = decode_integer_in(value, 0, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!number) return std::unexpected(std::move(number.error()));
  return static_cast<std::uint32_t>(*number);
}

std::expected<std::vector<std::string>, std::string> decode_strings(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type_text(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto text = decode_string(element);
    if (!text) return std::unexpected(std::move(text.error()));
    out.push_back(std::move(*text));
  }
  return out;
}

std::string child_pointer(std::string_view parent, std::string_view token) {
  std::string pointer(parent);
  pointer.reserve(parent.size() + token.size() + 1);
  pointer += '/';
  for (char c : token) {
    if (c == '~')
      pointer += "~0";
    else if (c == '/')
      pointer += "~1";
    else
      pointer += c;
  }
  return pointer;
}

std::optional<std::string> repeated_key_text(const Invocation& call, std::string_view key) {
  const std::string parent = child_pointer("", key);
  for (const auto& repeated : call.repeated_keys) {
    if (repeated.parent == parent) return duplicate_field_text(repeated.key);
  }
  return std::nullopt;
}

}  // namespace velmo::ipc
