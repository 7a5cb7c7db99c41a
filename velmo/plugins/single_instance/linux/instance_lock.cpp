#include "velmo/plugins/single_instance/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace velmo::plugins::single_instance::linux_impl {

InstanceLock InstanceLock::try_take(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return InstanceLock(LockState::unavailable, UniqueFd(), errno);
  int result = 0;
  do {
    result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return InstanceLock(LockState::taken, std::move(fd), 0);
  if (errno == EWOULDBLOCK) return InstanceLock(LockState::held_elsewhere, UniqueFd(), errno);
  return InstanceLock(LockState::unavailable, UniqueFd(), errno);
}

}  // namespace velmo::plugins::single_instance::linux_impl
