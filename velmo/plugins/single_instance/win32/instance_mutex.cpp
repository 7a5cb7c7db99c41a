#include "velmo/plugins/single_instance/win32/instance_mutex.h"

namespace velmo::plugins::single_instance::win32 {

InstanceMutex::InstanceMutex(const std::wstring& name) {
  const HANDLE handle = ::CreateMutexW(nullptr, TRUE, name.c_str());
  // Read before anything else can set it.
  const DWORD error = ::GetLastError();
  handle_.reset(handle);
  made_elsewhere_ = error == ERROR_ALREADY_EXISTS;
  owned_ = handle_ && !made_elsewhere_;
}

InstanceMutex::~InstanceMutex() {
  if (owned_ && handle_) ::ReleaseMutex(handle_.get());
}

}  // namespace velmo::plugins::single_instance::win32
