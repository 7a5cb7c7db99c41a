// Request decoding on arbitrary page text. The first byte picks how much of a valid request
// surrounds the rest, so the fuzzer gets past the key check without having to find the key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tests/unit/ipc/same_json.h"
#include "velmo/ipc/bridge.h"
#include "velmo/ipc/channel.h"
#include "velmo/ipc/json_writer.h"
#include "velmo/ipc/quick_request.h"
#include "velmo/ipc/request.h"
#include "velmo/ipc/request_batch.h"

namespace {

constexpr std::string_view kKey = "fuzz-key-0123456789a";

std::string wrap(unsigned mode, std::string_view rest) {
  const std::string key_line = std::string(kKey) + "\n";
  switch (mode % 4) {
    case 1:  // the payload
      return key_line + R"({"cmd":"plugin:app|version","callback":1,"error":2,"payload":)" +
             std::string(rest) + "}";
    case 2:  // the members
      return key_line + "{" + std::string(rest) + "}";
    case 3:  // the body
      return key_line + std::string(rest);
    default: return std::string(rest);
  }
}

void check(bool holds) {
  if (!holds) std::abort();
}

using nlohmann::json;
using velmo::ipc::testing::same_json;

// Wherever the one-pass decoder decides, the general parser decides the same.
void check_quick_agrees(std::string_view text) {
  const std::string key_line = std::string(kKey) + "\n";
  if (!text.starts_with(key_line)) return;
  const std::string_view body = text.substr(key_line.size());
  auto quick = velmo::ipc::decode_request_quickly(body);
  if (!quick) return;
  auto full = velmo::ipc::decode_request_body_in_full(body);
  check(full.has_value());
  check(quick->cmd == full->cmd && quick->callback == full->callback &&
        quick->error == full->error && full->repeated_keys.empty());
  check(same_json(quick->payload, full->payload) && same_json(quick->options, full->options));
}

// The answer writer gives the library's text to the byte, text that is not UTF-8 included.
void check_writer(const json& value) {
  std::string written;
  velmo::ipc::append_json(written, value);
  check(written == value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = wrap(data[0], rest);

  auto request = velmo::ipc::decode_request(text, kKey);
  check_quick_agrees(text);
  check_writer(json(std::string(rest)));
  if (request) {
    check_writer(request->payload);
    check(!request->cmd.empty());
    check(request->callback >= 1 && request->callback <= velmo::ipc::max_call_id);
    check(request->error >= 1 && request->error <= velmo::ipc::max_call_id);
    check(request->callback != request->error);
    check(request->options.is_null() || request->options.is_object());
    for (const auto& repeated : request->repeated_keys) {
      check(repeated.parent.empty() || repeated.parent.front() == '/');
    }
    // Whatever was accepted can be answered, and the answer reads back as the same call.
    const auto reply = nlohmann::json::parse(
        velmo::ipc::reply_text(request->callback, true, request->payload), nullptr, false);
    check(!reply.is_discarded() && reply["id"] == request->callback);
    const auto name = velmo::ipc::split_command(request->cmd);
    check(name.command.size() <= request->cmd.size());
  }
  // A batch is taken only where the general parser reads the same calls in the body.
  auto message = velmo::ipc::decode_message(text, kKey);
  check(!request || (message && !message->batched));
  if (message && message->batched) {
    const auto whole = json::parse(text.substr(kKey.size() + 1), nullptr, false);
    check(whole.is_array() && whole.size() == message->calls.size());
    for (std::size_t i = 0; i < message->calls.size(); ++i) {
      check(whole[i]["cmd"] == message->calls[i].cmd);
    }
  }
  (void)velmo::ipc::parse_channel_ref(rest);
  return 0;
}
