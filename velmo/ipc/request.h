#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/diag/error.h"
#include "velmo/ipc/command.h"

namespace velmo::ipc {

// The bridge script sends "<key>\n<JSON text>": the key sits in a fixed place ahead of the body,
// so that a message without it is refused after a look at its first bytes, never parsed.
inline constexpr char key_separator = '\n';

// What one request may hold, in bytes of its text. The largest thing a call carries is one
// image: a PNG's bytes (image|from_bytes, an icon given as bytes) of at most 4 MiB + 64 KiB, the
// cap of an image file, or the RGBA pixels of a 1024×1024 icon (image|new, 4 MiB). Bytes travel
// as a JSON array of numbers, up to four characters a byte ("255,"): 16 MiB + 256 KiB. The rest
// of a call (command, ids, options, texts) gets the remaining 1.75 MiB.
inline constexpr std::size_t max_request_bytes = std::size_t{18} << 20;

// Requests up to this size are decoded on the loop thread; longer ones on a worker.
inline constexpr std::size_t loop_decode_bytes = std::size_t{64} << 10;

// One page request as the bridge script sends it, after the key has been checked.
struct Request {
  std::string cmd;
  std::uint64_t callback = 0;
  std::uint64_t error = 0;
  nlohmann::json payload;
  nlohmann::json options;                  // an object, or null when absent
  std::vector<RepeatedKey> repeated_keys;  // inside the payload
};

// Nesting deeper than this is refused before anything is built from it.
inline constexpr std::size_t max_request_depth = 128;

// The text a request without this run's key is refused with.
inline constexpr std::string_view key_refusal_text = "the request does not carry the bridge key";

// The text a request above max_request_bytes is refused with.
inline constexpr std::string_view oversize_refusal_text =
    "invalid request: it is larger than 18 MiB, the most one call may carry";

// Whether `head`, the first bridge_key.size() + 1 bytes of a message (or all of a shorter one),
// is this run's key and the separator. The time taken depends on the key's length only.
bool carries_key(std::string_view head, std::string_view bridge_key);

// Decodes a request's JSON text (what follows the key) strictly: a JSON object with exactly the
// members cmd, callback, error, payload and (optionally) options, each once.
Result<Request> decode_request_body(std::string_view json_text);

// The same by the general JSON parser alone, which decides whatever the quick one leaves to it:
// every error, repeated keys, deep nesting, \u escapes, numbers out of the ordinary.
Result<Request> decode_request_body_in_full(std::string_view json_text);

// What follows the key in a whole message, once the key and then the bound are checked.
Result<std::string_view> message_body(std::string_view text, std::string_view bridge_key);

// A whole message of one request as the bridge script sends it: the key first, then the bound,
// then the body.
Result<Request> decode_request(std::string_view text, std::string_view bridge_key);

// The refusal of a request the page sent wrong: "invalid request: <text>".
std::unexpected<Error> invalid_request(std::string text);

// The two parts of "plugin:<group>|<command>"; for any other key the group is empty and the
// command is the whole key.
struct CommandName {
  std::string_view group;
  std::string_view command;
};
CommandName split_command(std::string_view cmd);

// Largest id the page's counter can produce exactly.
inline constexpr std::uint64_t max_call_id = (std::uint64_t{1} << 53) - 1;

}  // namespace velmo::ipc
