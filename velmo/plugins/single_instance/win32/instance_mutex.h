#pragma once

#include <string>

#include "velmo/platform/win32/unique_handle.h"

namespace velmo::plugins::single_instance::win32 {

// The named mutex whose existence marks a running copy. Created owned; the copy that made it
// releases it when this goes, on the thread that made it.
class InstanceMutex {
 public:
  explicit InstanceMutex(const std::wstring& name);
  InstanceMutex(InstanceMutex&&) = default;
  InstanceMutex& operator=(InstanceMutex&&) = default;
  ~InstanceMutex();

  // Another copy had made it first. A mutex that could not be made at all says no.
  bool made_elsewhere() const { return made_elsewhere_; }
  bool owned() const { return owned_; }

 private:
  platform::win32::UniqueHandle handle_;
  bool made_elsewhere_ = false;
  bool owned_ = false;
};

}  // namespace velmo::plugins::single_instance::win32
