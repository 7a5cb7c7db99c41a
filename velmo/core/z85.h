#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"

namespace velmo {

inline constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Z85 as ZeroMQ RFC 32 defines it: each 4-byte group, big-endian, becomes five characters, most
// significant digit first. The input length must be a multiple of 4.
Result<std::string> z85_encode(std::span<const std::byte> data);

}  // namespace velmo
