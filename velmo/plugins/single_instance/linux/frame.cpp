#include "velmo/plugins/single_instance/linux/frame.h"

#include <algorithm>

namespace velmo::plugins::single_instance::linux_impl {
namespace {

void put_u32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::uint8_t> encode_frame(std::uint32_t tag, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame(frame_header_size + payload.size());
  put_u32(frame.data(), tag);
  put_u32(frame.data() + 4, static_cast<std::uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), frame.begin() + frame_header_size);
  return frame;
}

std::array<std::uint8_t, answer_size> encode_answer(std::uint32_t answer) {
  std::array<std::uint8_t, answer_size> bytes{};
  put_u32(bytes.data(), answer);
  return bytes;
}

std::uint32_t decode_answer(std::span<const std::uint8_t, answer_size> bytes) {
  return get_u32(bytes.data());
}

std::size_t FrameReader::feed(std::span<const std::uint8_t> bytes) {
  std::size_t taken = 0;
  if (state_ != State::need_more) return 0;
  if (header_filled_ < frame_header_size) {
    const std::size_t n = std::min(bytes.size(), frame_header_size - header_filled_);
    std::copy_n(bytes.begin(), n, header_.begin() + header_filled_);
    header_filled_ += n;
    taken += n;
    if (header_filled_ < frame_header_size) return taken;
    tag_ = get_u32(header_.data());
    length_ = get_u32(header_.data() + 4);
    if (length_ > max_payload_) {
      state_ = State::too_large;
      return taken;
    }
    payload_.reserve(length_);
  }
  const std::size_t n = std::min<std::size_t>(bytes.size() - taken, length_ - payload_.size());
  payload_.insert(payload_.end(), bytes.begin() + taken, bytes.begin() + taken + n);
  taken += n;
  if (payload_.size() == length_) state_ = State::complete;
  return taken;
}

}  // namespace velmo::plugins::single_instance::linux_impl
