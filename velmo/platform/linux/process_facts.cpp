/*
 * Finds the running executable through /proc and fills buffers from the kernel's random source.
 */
#include "velmo/platform/process_facts.h"

#include <sys/random.h>

#include <cerrno>

namespace velmo::platform {

std::expected<std::filesystem::path, std::error_code> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error);
  return path;
}

int fill_random(std::span<std::byte> out) noexcept {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // A call may return fewer bytes than asked, so the next one continues after them. Interruption
    // by a signal is retried.
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    filled += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace velmo::platform
