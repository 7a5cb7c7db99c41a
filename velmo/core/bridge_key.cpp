#include "velmo/core/bridge_key.h"

#include <array>

#include "velmo/core/z85.h"

namespace velmo {

Result<std::string> draw_bridge_key(platform::Backend& backend) {
  std::array<std::byte, bridge_key_random_bytes> bytes{};
  if (auto drawn = backend.random_bytes(bytes); !drawn) return std::unexpected(drawn.error());
  return z85_encode(bytes);
}

}  // namespace velmo
