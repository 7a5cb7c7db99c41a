#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/diag/error.h"

namespace velmo {

// The command the bridge script calls to fetch a channel's data.
inline constexpr std::string_view channel_fetch_command = "plugin:channel|fetch";

// What one run writes into the bridge template; each web view adds its labels.
struct BridgeScriptValues {
  std::string_view encode_function;  // script text, inserted as is
  std::string_view transport;        // the backend's script expression, inserted as is
  std::string_view os_name;
  std::string_view channel_fetch_command;
  std::string_view bridge_key;
};

// `JSON.parse("<the value's JSON text>")`: a script expression that yields exactly `value`,
// whatever it contains. Fails for text that is not valid UTF-8.
Result<std::string> json_parse_expression(std::string_view value);

// The bridge template with the run's values in place and the labels of a web view still open.
class BridgeScript {
 public:
  // Replaces every placeholder of the template (__VELMO_ENCODE_FN__, __VELMO_TRANSPORT__,
  // __VELMO_OS_NAME__, __VELMO_CHANNEL_FETCH_COMMAND__, __VELMO_BRIDGE_KEY__) in one pass, and
  // marks __VELMO_WINDOW_LABEL__ and __VELMO_WEBVIEW_LABEL__ for for_webview. A template that
  // lacks one of them is refused, since the page would then run without its key, its transport
  // or its labels.
  static Result<BridgeScript> fill(std::string_view script_template,
                                   const BridgeScriptValues& values);

  // The script for one web view. Fails for a label that is not valid UTF-8.
  Result<std::string> for_webview(std::string_view window_label,
                                  std::string_view webview_label) const;

 private:
  enum class Label : std::uint8_t { window, webview };
  // The filled text between label slots; labels_[i] goes between pieces_[i] and pieces_[i + 1].
  std::vector<std::string> pieces_{1};
  std::vector<Label> labels_;
};

// The page-script library's bridge template, and the encoder the framework fills into it.
std::string_view bridge_script_template();
std::string_view message_encode_function();

}  // namespace velmo
