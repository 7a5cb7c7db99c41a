// The running copy's reading of what arrives on its socket: bytes in pieces of any size, a
// frame once whole, then the hand-off decoding of its tag and payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "velmo/plugins/single_instance/linux/frame.h"
#include "velmo/plugins/single_instance/protocol/hand_off.h"
#include "velmo/plugins/single_instance/protocol/utf8_lossy.h"

namespace si = velmo::plugins::single_instance;

namespace {

void check_utf8(std::string_view text) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // Repair leaves valid text as it is.
  if (si::utf8_lossy(bytes) != text) std::abort();
}

void check_decoding(std::uint64_t tag, std::span<const std::uint8_t> payload) {
  const auto hand_off = si::decode_hand_off(tag, payload);
  if (tag != si::tag_zero_separated && tag != si::tag_bar_joined) {
    if (hand_off) std::abort();
    return;
  }
  if (!hand_off) std::abort();
  check_utf8(hand_off->directory);
  for (const auto& argument : hand_off->arguments) check_utf8(argument);
  if (tag == si::tag_zero_separated) {
    // What the sender would make of it reads back the same.
    const auto again = si::encode_hand_off(hand_off->directory, hand_off->arguments);
    if (si::decode_hand_off(tag, again) != hand_off) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece size, so the reader meets every way of splitting a frame.
  const std::size_t piece = static_cast<std::size_t>(data[0] % 16) + 1;
  const std::span input(data + 1, size - 1);

  si::linux_impl::FrameReader reader(4096);
  std::size_t at = 0;
  while (at < input.size() && reader.state() == si::linux_impl::FrameReader::State::need_more) {
    const std::size_t n = std::min(piece, input.size() - at);
    const std::size_t taken = reader.feed(input.subspan(at, n));
    if (taken > n) std::abort();
    at += taken;
    if (taken < n) break;
  }
  if (reader.state() == si::linux_impl::FrameReader::State::complete) {
    if (reader.payload().size() > 4096) std::abort();
    check_decoding(reader.tag(), reader.payload());
  }
  // The decoding table on its own, for either accepted tag.
  check_decoding(data[0] & 1 ? si::tag_bar_joined : si::tag_zero_separated, input);
  return 0;
}
