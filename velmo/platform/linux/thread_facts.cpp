/*
 * Thread identity, thread naming and stack traces through Linux and glibc calls.
 */
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "velmo/platform/diag_system.h"

namespace velmo::platform {

unsigned long long system_thread_id() noexcept {
  return static_cast<unsigned long long>(::syscall(SYS_gettid));
}

void set_system_thread_name(std::string_view name) {
  // The kernel keeps at most 15 bytes.
  const std::string shortened(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), shortened.c_str());
}

void write_stack_trace() noexcept {
  void* frames[64];
  // Keeps at most 64 frames, in a local array; the symbols then go straight to standard error
  // without malloc.
  const int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

}  // namespace velmo::platform
