#include "velmo/core/bridge_script.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "velmo/js/scripts.h"
#include "velmo_core_embedded.h"

namespace velmo {
namespace {

std::string_view as_text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

Result<std::string> json_parse_expression(std::string_view value) {
  try {
    // Two layers: the value's JSON text, then that text as a string literal. Escaping every
    // non-ASCII character keeps line separators and the like out of the script source.
    const std::string json_text = nlohmann::json(std::string(value)).dump(-1, ' ', true);
    return "JSON.parse(" + nlohmann::json(json_text).dump(-1, ' ', true) + ")";
  } catch (const nlohmann::json::exception& error) {
    return fail(ErrorKind::invalid, std::string("value is not valid UTF-8: ") + error.what());
  }
}

Result<BridgeScript> BridgeScript::fill(std::string_view script_template,
                                        const BridgeScriptValues& values) {
  struct Slot {
    std::string_view name;
    std::string text;  // what replaces it; unused for the labels
    bool seen = false;
  };
  std::array<Slot, 7> slots{{
      {"__VELMO_ENCODE_FN__", std::string(values.encode_function)},
      {"__VELMO_TRANSPORT__", std::string(values.transport)},
      {"__VELMO_OS_NAME__", {}},
      {"__VELMO_CHANNEL_FETCH_COMMAND__", {}},
      {"__VELMO_BRIDGE_KEY__", {}},
      {"__VELMO_WINDOW_LABEL__", {}},
      {"__VELMO_WEBVIEW_LABEL__", {}},
  }};
  constexpr std::size_t first_label = 5;
  const std::array<std::string_view, 3> plain{values.os_name, values.channel_fetch_command,
                                              values.bridge_key};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    auto expression = json_parse_expression(plain[i]);
    if (!expression) return std::unexpected(expression.error());
    slots[i + 2].text = std::move(*expression);
  }

  // One pass over the template, so a filled value is never searched for placeholders again.
  BridgeScript script;
  script.pieces_.front().reserve(script_template.size() + 256);
  std::size_t at = 0;
  while (at < script_template.size()) {
    std::size_t best = std::string_view::npos;
    std::size_t which = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const std::size_t found = script_template.find(slots[i].name, at);
      if (found < best) {
        best = found;
        which = i;
      }
    }
    std::string& out = script.pieces_.back();
    if (best == std::string_view::npos) {
      out.append(script_template.substr(at));
      break;
    }
    out.append(script_template.substr(at, best - at));
    if (which >= first_label) {
      script.labels_.push_back(which == first_label ? Label::window : Label::webview);
      script.pieces_.emplace_back();
    } else {
      out.append(slots[which].text);
    }
    slots[which].seen = true;
    at = best + slots[which].name.size();
  }
  for (const Slot& slot : slots) {
    if (!slot.seen) {
      return fail(ErrorKind::invalid, "the bridge script template lacks " + std::string(slot.name));
    }
  }
  return script;
}

Result<std::string> BridgeScript::for_webview(std::string_view window_label,
                                              std::string_view webview_label) const {
  auto window = json_parse_expression(window_label);
  if (!window) return std::unexpected(window.error());
  auto webview = json_parse_expression(webview_label);
  if (!webview) return std::unexpected(webview.error());
  std::string out = pieces_.front();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    out.append(labels_[i] == Label::window ? *window : *webview);
    out.append(pieces_[i + 1]);
  }
  return out;
}

std::string_view bridge_script_template() {
  return velmo::js::bridge_template();
}

std::string_view message_encode_function() {
  return trimmed(as_text(core_scripts::encode_message_js()));
}

}  // namespace velmo
