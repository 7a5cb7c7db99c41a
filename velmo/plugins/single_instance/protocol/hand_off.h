#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::plugins::single_instance {

// Payload tags of the hand-off message. A second copy only ever sends the zero-separated form;
// the '|'-joined form is still accepted from older senders.
inline constexpr std::uint64_t tag_zero_separated = 1543;
inline constexpr std::uint64_t tag_bar_joined = 1542;

// What the receiver answers for every message, whatever its tag.
inline constexpr std::uint32_t hand_off_answer = 1;

// A second copy's working directory and its arguments, the program path first.
struct HandOff {
  std::string directory;
  std::vector<std::string> arguments;
  friend bool operator==(const HandOff&, const HandOff&) = default;
};

// The zero-separated payload: the directory, then a zero byte before each argument. No count,
// no escaping, no trailing zero. Texts that are not valid UTF-8 are repaired on the way.
std::vector<std::uint8_t> encode_hand_off(std::string_view directory,
                                          std::span<const std::string> arguments);

// The receiver's reading of one message. Nothing for a tag it does not know: such a message is
// answered without calling anyone.
std::optional<HandOff> decode_hand_off(std::uint64_t tag, std::span<const std::uint8_t> payload);

}  // namespace velmo::plugins::single_instance
