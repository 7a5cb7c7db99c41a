#include "velmo/platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmo::platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::string& path,
                                                                std::size_t max_bytes) {
  constexpr int no_follow = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat named {};
  {
    const Descriptor handle(::open(path.c_str(), O_PATH | no_follow));
    if (handle.get() < 0) return std::unexpected(errno);
    if (::fstat(handle.get(), &named) != 0) return std::unexpected(errno);
  }
  if (!S_ISREG(named.st_mode)) return std::unexpected(EINVAL);

  // What is read is checked on the descriptor itself, so a swap after the look changes nothing.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | no_follow));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return std::unexpected(errno);
  if (!S_ISREG(opened.st_mode) || !same_file(named, opened)) return std::unexpected(EINVAL);
  if (opened.st_size < 0 || static_cast<std::uint64_t>(opened.st_size) > max_bytes) {
    return std::unexpected(EFBIG);
  }

  // The size can change while it is read, and some files report none: the bound is on the bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(opened.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_bytes) return std::unexpected(EFBIG);
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_bytes) return std::unexpected(EFBIG);
  bytes.resize(filled);
  return bytes;
}

}  // namespace velmo::platform
