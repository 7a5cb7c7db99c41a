#include "velmo/plugins/single_instance/protocol/hand_off.h"

#include <algorithm>

#include "velmo/plugins/single_instance/protocol/utf8_lossy.h"

namespace velmo::plugins::single_instance {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void append_text(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::string repaired = utf8_lossy(bytes_of(text));
  out.insert(out.end(), repaired.begin(), repaired.end());
}

// Every piece counts, empty ones included; a text without a separator is all directory.
HandOff split(std::string_view text, char separator) {
  HandOff hand_off;
  std::size_t start = 0;
  std::size_t at = text.find(separator);
  hand_off.directory.assign(text.substr(0, at));
  while (at != std::string_view::npos) {
    start = at + 1;
    at = text.find(separator, start);
    hand_off.arguments.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
  }
  return hand_off;
}

}  // namespace

std::vector<std::uint8_t> encode_hand_off(std::string_view directory,
                                          std::span<const std::string> arguments) {
  std::vector<std::uint8_t> out;
  append_text(out, directory);
  for (const std::string& argument : arguments) {
    out.push_back(0);
    append_text(out, argument);
  }
  return out;
}

std::optional<HandOff> decode_hand_off(std::uint64_t tag, std::span<const std::uint8_t> payload) {
  char separator = 0;
  if (tag == tag_zero_separated) {
    separator = '\0';
  } else if (tag == tag_bar_joined) {
    // This form ends at its first zero byte.
    payload = payload.first(static_cast<std::size_t>(
        std::find(payload.begin(), payload.end(), std::uint8_t{0}) - payload.begin()));
    separator = '|';
  } else {
    return std::nullopt;
  }
  // The separators are ASCII, which repair never touches, so splitting after decoding gives
  // the same pieces as splitting the raw bytes.
  const std::string text = utf8_lossy(payload);
  return split(text, separator);
}

}  // namespace velmo::plugins::single_instance
