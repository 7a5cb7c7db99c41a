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

Result<std::string> fill_bridge_script(std::string_view script_template,
                                       const BridgeScriptValues& values) {
  std::array<std::pair<std::string_view, std::string>, 4> fills{{
      {"__VELMO_ENCODE_FN__", std::string(values.encode_function)},
      {"__VELMO_OS_NAME__", {}},
      {"__VELMO_CHANNEL_FETCH_COMMAND__", {}},
      {"__VELMO_BRIDGE_KEY__", {}},
  }};
  const std::array<std::string_view, 3> plain{values.os_name, values.channel_fetch_command,
                                              values.bridge_key};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    auto expression = json_parse_expression(plain[i]);
    if (!expression) return std::unexpected(expression.error());
    fills[i + 1].second = std::move(*expression);
  }

  // One pass over the template, so a filled value is never searched for placeholders again.
  std::string out;
  out.reserve(script_template.size() + 256);
  std::array<bool, 4> seen{};
  std::size_t at = 0;
  while (at < script_template.size()) {
    std::size_t best = std::string_view::npos;
    std::size_t which = 0;
    for (std::size_t i = 0; i < fills.size(); ++i) {
      const std::size_t found = script_template.find(fills[i].first, at);
      if (found < best) {
        best = found;
        which = i;
      }
    }
    if (best == std::string_view::npos) {
      out.append(script_template.substr(at));
      break;
    }
    out.append(script_template.substr(at, best - at));
    out.append(fills[which].second);
    seen[which] = true;
    at = best + fills[which].first.size();
  }
  for (std::size_t i = 0; i < fills.size(); ++i) {
    if (!seen[i]) {
      return fail(ErrorKind::invalid,
                  "the bridge script template lacks " + std::string(fills[i].first));
    }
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
