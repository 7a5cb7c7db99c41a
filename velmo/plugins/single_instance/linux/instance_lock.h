#pragma once

#include <filesystem>

#include "velmo/platform/posix/unique_fd.h"

namespace velmo::plugins::single_instance::linux_impl {

using platform::posix::UniqueFd;

enum class LockState {
  taken,           // this copy holds the lock
  held_elsewhere,  // another copy holds it: this is a second copy
  unavailable,     // the lock file could not be opened or locked: run as the first copy anyway
};

// An exclusive flock on the lock file. Held as long as the object lives; the file itself stays,
// since removing a lock file races with the next copy that opens it.
class InstanceLock {
 public:
  static InstanceLock try_take(const std::filesystem::path& file);

  LockState state() const { return state_; }
  int error() const { return error_; }

 private:
  InstanceLock(LockState state, UniqueFd fd, int error)
      : state_(state), fd_(std::move(fd)), error_(error) {}

  LockState state_;
  UniqueFd fd_;
  int error_ = 0;
};

}  // namespace velmo::plugins::single_instance::linux_impl
