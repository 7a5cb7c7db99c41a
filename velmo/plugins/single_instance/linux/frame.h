#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmo::plugins::single_instance::linux_impl {

// One hand-off on the socket: tag (u32), payload length (u32), payload; both numbers
// little-endian. The answer is one u32, little-endian: the receiver's result.
inline constexpr std::size_t frame_header_size = 8;
inline constexpr std::size_t answer_size = 4;
// Far above any real command line; a longer frame is refused before anything is buffered.
inline constexpr std::uint32_t max_frame_payload = 1u << 20;

std::vector<std::uint8_t> encode_frame(std::uint32_t tag, std::span<const std::uint8_t> payload);
std::array<std::uint8_t, answer_size> encode_answer(std::uint32_t answer);
std::uint32_t decode_answer(std::span<const std::uint8_t, answer_size> bytes);

// Gathers one frame from bytes as they arrive, in pieces of any size.
class FrameReader {
 public:
  enum class State { need_more, complete, too_large };

  explicit FrameReader(std::uint32_t max_payload = max_frame_payload) : max_payload_(max_payload) {}

  // Takes what it needs of `bytes` and returns how many it took; bytes after a complete frame
  // are left alone. Once complete or too large, takes nothing more.
  std::size_t feed(std::span<const std::uint8_t> bytes);
  State state() const { return state_; }

  // Complete frames only.
  std::uint32_t tag() const { return tag_; }
  std::span<const std::uint8_t> payload() const { return payload_; }

 private:
  std::uint32_t max_payload_;
  State state_ = State::need_more;
  std::array<std::uint8_t, frame_header_size> header_{};
  std::size_t header_filled_ = 0;
  std::uint32_t tag_ = 0;
  std::uint32_t length_ = 0;
  std::vector<std::uint8_t> payload_;
};

}  // namespace velmo::plugins::single_instance::linux_impl
