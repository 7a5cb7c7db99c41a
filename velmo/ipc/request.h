#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/diag/error.h"
#include "velmo/ipc/command.h"

namespace velmo::ipc {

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

// Decodes the request text strictly: a JSON object with exactly the members cmd, callback,
// error, payload, key and (optionally) options, each once. The key is compared first, so a
// request without it learns nothing about the rest.
Result<Request> decode_request(std::string_view text, std::string_view bridge_key);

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
