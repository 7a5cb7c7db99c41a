#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace velmo::platform {

// The bytes of the regular file at `path`, at most `max_bytes` of them, or the system's error
// number. A final symbolic link is not followed (ELOOP), anything but a regular file is refused
// without being opened for reading (EINVAL, so a FIFO or a device can neither block nor stream
// forever), and a longer file is refused (EFBIG). Any thread; a slow file system makes it slow.
std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::string& path,
                                                                std::size_t max_bytes);

}  // namespace velmo::platform
