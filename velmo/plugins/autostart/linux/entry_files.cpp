#include "velmo/plugins/autostart/linux/entry_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "velmo/diag/error.h"
#include "velmo/platform/posix/unique_fd.h"

namespace velmo::plugins::autostart::xdg {
namespace {

using platform::posix::UniqueFd;

// Far above any entry this program writes; what is larger is not one.
constexpr off_t largest_entry = 64 * 1024;

std::unexpected<ListError> failed(int code) {
  return std::unexpected(errno_error(code));
}

std::string temporary_name(const std::string& name) {
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    random = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^
             static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&random));
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "." + name + ".";
  for (int i = 0; i < 12; ++i, random >>= 4) out += digits[random & 0xF];
  return out;
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t wrote = ::write(fd, content.data(), content.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

ListError errno_error(int code) {
  return ListError{.access_denied = code == EACCES || code == EPERM || code == EROFS,
                   .text = os_error_text(code)};
}

ListResult<void> replace_file(const std::filesystem::path& folder, const std::string& name,
                              std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return failed(error.value());
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return failed(errno);

  std::string temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temporary = temporary_name(name);
    file.reset(::openat(dir.get(), temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file && errno != EEXIST) return failed(errno);
  }
  if (!file) return failed(EEXIST);

  // The umask must not decide who can read an entry the session reads at log-on.
  const bool written =
      ::fchmod(file.get(), 0644) == 0 && write_all(file.get(), content) && ::fsync(file.get()) == 0;
  int code = errno;
  if (written) {
    const int closed = ::close(file.get());
    file = UniqueFd();
    code = errno;
    if (closed == 0 && ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) == 0) {
      (void)::fsync(dir.get());
      return {};
    }
    code = errno;
  }
  file.reset();
  (void)::unlinkat(dir.get(), temporary.c_str(), 0);
  return failed(code);
}

ListResult<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
  return failed(errno);
}

ListResult<std::optional<std::string>> read_entry_file(const std::filesystem::path& path) {
  // Non-blocking, so that a pipe planted at the name cannot hold the command.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return failed(errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return failed(errno);
  if (S_ISDIR(status.st_mode)) return failed(EISDIR);
  if (!S_ISREG(status.st_mode)) return failed(EINVAL);
  if (status.st_size > largest_entry) return failed(EFBIG);
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > static_cast<std::size_t>(largest_entry)) return failed(EFBIG);
  }
  return std::optional<std::string>(std::move(content));
}

}  // namespace velmo::plugins::autostart::xdg
