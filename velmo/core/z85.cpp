#include "velmo/core/z85.h"

#include <cstdint>

namespace velmo {

Result<std::string> z85_encode(std::span<const std::byte> data) {
  if (data.size() % 4 != 0) {
    return fail(ErrorKind::invalid,
                "Z85 input must be a multiple of 4 bytes, got " + std::to_string(data.size()));
  }
  std::string out;
  out.reserve(data.size() / 4 * 5);
  for (std::size_t at = 0; at < data.size(); at += 4) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = (value << 8) | std::to_integer<std::uint32_t>(data[at + i]);
    }
    char group[5];
    for (int i = 4; i >= 0; --i) {
      group[i] = z85_alphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

}  // namespace velmo
