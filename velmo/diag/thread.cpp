#include "velmo/diag/thread.h"

#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "velmo/diag/fatal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace velmo {
namespace {

struct StartRecord {
  std::string name;
  std::move_only_function<void()> body;
};

void thread_body(StartRecord& start) noexcept {
  set_current_thread_name(start.name);
  start.body();
}

#if !defined(_WIN32)
// Number, the system's short name for it and its text, e.g. "EAGAIN ... (os error 11)".
std::string describe_errno(int code) {
  std::string text;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* name = ::strerrorname_np(code)) {
    text += name;
    text += ": ";
  }
#endif
  return text + os_error_text(code);
}
#endif

}  // namespace

Result<void> run_thread_and_wait(const ThreadSpec& spec, std::move_only_function<void()> body) {
  auto start = std::make_unique<StartRecord>(StartRecord{std::string(spec.name), std::move(body)});
#if defined(_WIN32)
  HANDLE thread = ::CreateThread(
      nullptr, spec.stack_size,
      [](LPVOID raw) -> DWORD {
        thread_body(*static_cast<StartRecord*>(raw));
        return 0;
      },
      start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    const DWORD code = ::GetLastError();
    return fail(ErrorKind::system, "os error " + std::to_string(code) + ": " +
                                       std::system_category().message(static_cast<int>(code)));
  }
  const DWORD waited = ::WaitForSingleObject(thread, INFINITE);
  const DWORD wait_error = ::GetLastError();
  ::CloseHandle(thread);
  if (waited == WAIT_FAILED) {
    fatal("failed to join on thread: os error " + std::to_string(wait_error));
  }
  return {};
#else
  pthread_attr_t attributes;
  if (const int code = ::pthread_attr_init(&attributes); code != 0) {
    return fail(ErrorKind::system, describe_errno(code));
  }
  struct AttributesGuard {
    pthread_attr_t* attributes;
    ~AttributesGuard() { ::pthread_attr_destroy(attributes); }
  } attributes_guard{&attributes};
  if (const int code = ::pthread_attr_setstacksize(&attributes, spec.stack_size); code != 0) {
    return fail(ErrorKind::system, describe_errno(code));
  }
  pthread_t thread;
  const int created = ::pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        thread_body(*static_cast<StartRecord*>(raw));
        return nullptr;
      },
      start.get());
  if (created != 0) return fail(ErrorKind::system, describe_errno(created));
  if (const int code = ::pthread_join(thread, nullptr); code != 0) {
    fatal("failed to join on thread: " + describe_errno(code));
  }
  return {};
#endif
}

}  // namespace velmo
