#include "velmo/plugins/single_instance/protocol/utf8_lossy.h"

namespace velmo::plugins::single_instance {
namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or of the maximal invalid prefix (at least 1) with
// `valid` cleared.
std::size_t sequence_at(std::span<const std::uint8_t> bytes, std::size_t i, bool& valid) {
  const std::uint8_t lead = bytes[i];
  valid = true;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    valid = false;
    return 1;
  }
  std::size_t taken = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (i + taken >= bytes.size()) {
      valid = false;
      return taken;
    }
    const std::uint8_t next = bytes[i + taken];
    const std::uint8_t lo = k == 0 ? low : 0x80;
    const std::uint8_t hi = k == 0 ? high : 0xBF;
    if (next < lo || next > hi) {
      valid = false;
      return taken;
    }
    ++taken;
  }
  return taken;
}

}  // namespace

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    bool valid = true;
    const std::size_t length = sequence_at(bytes, i, valid);
    if (valid) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
    } else {
      out.append(replacement);
    }
    i += length;
  }
  return out;
}

}  // namespace velmo::plugins::single_instance
