#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmo::plugins::single_instance {

// The bytes as valid UTF-8: each maximal invalid subsequence becomes U+FFFD, the way web
// decoders replace them, so both copies agree on what a broken argument turns into.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

}  // namespace velmo::plugins::single_instance
