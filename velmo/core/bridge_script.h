#pragma once

#include <string>
#include <string_view>

#include "velmo/diag/error.h"

namespace velmo {

// The command the bridge script calls to fetch a channel's data.
inline constexpr std::string_view channel_fetch_command = "plugin:channel|fetch";

struct BridgeScriptValues {
  std::string_view encode_function;  // script text, inserted as is
  std::string_view os_name;
  std::string_view channel_fetch_command;
  std::string_view bridge_key;
};

// `JSON.parse("<the value's JSON text>")`: a script expression that yields exactly `value`,
// whatever it contains. Fails for text that is not valid UTF-8.
Result<std::string> json_parse_expression(std::string_view value);

// Replaces every placeholder of the template (__VELMO_ENCODE_FN__, __VELMO_OS_NAME__,
// __VELMO_CHANNEL_FETCH_COMMAND__, __VELMO_BRIDGE_KEY__). A template that lacks one of them is
// refused, since the page would then run without the key or without the transport.
Result<std::string> fill_bridge_script(std::string_view script_template,
                                       const BridgeScriptValues& values);

// The page-script library's bridge template, and the encoder the framework fills into it.
std::string_view bridge_script_template();
std::string_view message_encode_function();

}  // namespace velmo
