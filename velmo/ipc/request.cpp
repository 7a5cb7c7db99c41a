#include "velmo/ipc/request.h"

#include <optional>

#include "velmo/ipc/quick_request.h"

namespace velmo::ipc {
namespace {

using json = nlohmann::json;

// Builds the document like the library's own parser, but keeps every repeated object key and
// refuses nesting beyond the limit instead of growing without bound.
class StrictBuilder : public nlohmann::json_sax<json> {
 public:
  json root;
  std::vector<RepeatedKey> repeated;  // pointers from the root
  std::optional<std::string> failure;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool value) override { return put(json(value)); }
  bool number_integer(number_integer_t value) override { return put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
  bool string(string_t& value) override { return put(json(std::move(value))); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }

  bool key(string_t& value) override {
    Frame& frame = stack_.back();
    if (frame.value->contains(value)) repeated.push_back({pointer_of_top(), value});
    frame.key = std::move(value);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    if (!failure) {
      // The library's text already names the position; keep only its explanation.
      std::string what = error.what();
      if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
      failure = "not JSON text at byte " + std::to_string(position) + ": " + what;
    }
    return false;
  }

 private:
  struct Frame {
    json* value;
    std::string key;  // objects: the member being read
  };

  // Built only for the rare repeated key, so ordinary requests pay nothing for it.
  std::string pointer_of_top() const {
    std::string pointer;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      const Frame& frame = stack_[i];
      pointer = child_pointer(
          pointer, frame.value->is_object() ? frame.key : std::to_string(frame.value->size() - 1));
    }
    return pointer;
  }

  bool refuse(std::string text) {
    if (!failure) failure = std::move(text);
    return false;
  }

  // Where the next value goes.
  json* slot() {
    Frame& frame = stack_.back();
    if (frame.value->is_object()) return &(*frame.value)[frame.key];
    frame.value->push_back(nullptr);
    return &frame.value->back();
  }

  bool put(json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return true;
    }
    *slot() = std::move(value);
    return true;
  }

  bool open(json container) {
    if (stack_.size() >= max_request_depth) {
      return refuse("nested deeper than " + std::to_string(max_request_depth) + " levels");
    }
    if (stack_.empty()) {
      root = std::move(container);
      stack_.push_back({&root, {}});
      return true;
    }
    json* target = slot();
    *target = std::move(container);
    stack_.push_back({target, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<Frame> stack_;
};

Result<std::uint64_t> call_id(const json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end()) return invalid_request(std::string("missing member `") + name + "`");
  const json& value = *found;
  if (value.is_number_unsigned()) {
    const auto id = value.get<std::uint64_t>();
    if (id >= 1 && id <= max_call_id) return id;
  } else if (!value.is_number_integer()) {
    return invalid_request(std::string("`") + name + "` must be an integer");
  }
  return invalid_request(std::string("`") + name + "` must lie between 1 and 2^53 - 1");
}

constexpr std::string_view known_members[] = {"cmd", "callback", "error", "payload", "options"};

}  // namespace

bool carries_key(std::string_view head, std::string_view bridge_key) {
  if (head.size() != bridge_key.size() + 1) return false;
  // Every byte is looked at, wherever the first difference is.
  unsigned char difference = static_cast<unsigned char>(head.back() ^ key_separator);
  for (std::size_t i = 0; i < bridge_key.size(); ++i) {
    difference |= static_cast<unsigned char>(head[i] ^ bridge_key[i]);
  }
  return difference == 0;
}

std::unexpected<Error> invalid_request(std::string text) {
  return fail(ErrorKind::parse, "invalid request: " + std::move(text));
}

Result<std::string_view> message_body(std::string_view text, std::string_view bridge_key) {
  if (!carries_key(text.substr(0, bridge_key.size() + 1), bridge_key)) {
    return fail(ErrorKind::parse, std::string(key_refusal_text));
  }
  if (text.size() > max_request_bytes) {
    return fail(ErrorKind::invalid, std::string(oversize_refusal_text));
  }
  return text.substr(bridge_key.size() + 1);
}

Result<Request> decode_request(std::string_view text, std::string_view bridge_key) {
  auto body = message_body(text, bridge_key);
  if (!body) return std::unexpected(body.error());
  return decode_request_body(*body);
}

Result<Request> decode_request_body(std::string_view json_text) {
  if (auto quick = decode_request_quickly(json_text)) return std::move(*quick);
  return decode_request_body_in_full(json_text);
}

Result<Request> decode_request_body_in_full(std::string_view json_text) {
  StrictBuilder builder;
  const bool parsed = json::sax_parse(json_text.begin(), json_text.end(), &builder,
                                      nlohmann::detail::input_format_t::json, true);
  if (!parsed || builder.failure) {
    return invalid_request(builder.failure.value_or("not JSON text"));
  }
  const json& object = builder.root;
  if (!object.is_object()) return invalid_request("not a JSON object");

  Request request;
  for (const auto& repeated : builder.repeated) {
    if (repeated.parent.empty()) return invalid_request("duplicate member `" + repeated.key + "`");
  }
  for (const auto& [name, value] : object.items()) {
    if (std::ranges::find(known_members, name) == std::end(known_members)) {
      return invalid_request("unknown member `" + name + "`");
    }
  }

  auto cmd = object.find("cmd");
  if (cmd == object.end()) return invalid_request("missing member `cmd`");
  if (!cmd->is_string()) return invalid_request("`cmd` must be a string");
  request.cmd = cmd->get<std::string>();
  if (request.cmd.empty()) return invalid_request("`cmd` is empty");

  auto callback = call_id(object, "callback");
  if (!callback) return std::unexpected(callback.error());
  auto error = call_id(object, "error");
  if (!error) return std::unexpected(error.error());
  if (*callback == *error) return invalid_request("`callback` and `error` must differ");
  request.callback = *callback;
  request.error = *error;

  auto payload = object.find("payload");
  if (payload == object.end()) return invalid_request("missing member `payload`");
  request.payload = *payload;

  if (auto options = object.find("options"); options != object.end() && !options->is_null()) {
    if (!options->is_object()) return invalid_request("`options` must be an object");
    request.options = *options;
  }

  constexpr std::string_view payload_pointer = "/payload";
  for (auto& repeated : builder.repeated) {
    const std::string_view parent = repeated.parent;
    if (parent == payload_pointer ||
        (parent.starts_with(payload_pointer) && parent[payload_pointer.size()] == '/')) {
      request.repeated_keys.push_back(
          {std::string(parent.substr(payload_pointer.size())), std::move(repeated.key)});
    }
  }
  return request;
}

CommandName split_command(std::string_view cmd) {
  constexpr std::string_view prefix = "plugin:";
  if (cmd.starts_with(prefix)) {
    const std::string_view rest = cmd.substr(prefix.size());
    if (auto bar = rest.find('|'); bar != std::string_view::npos) {
      return {rest.substr(0, bar), rest.substr(bar + 1)};
    }
  }
  return {{}, cmd};
}

}  // namespace velmo::ipc
