#include "velmo/platform/diag_system.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace velmo::platform {
namespace {

struct Start {
  void (*body)(void*);
  void* context;
};

}  // namespace

ThreadRun run_system_thread(std::size_t stack_size, void (*body)(void*), void* context) noexcept {
  pthread_attr_t attributes;
  if (const int code = ::pthread_attr_init(&attributes); code != 0) return {.start_error = code};
  struct AttributesGuard {
    pthread_attr_t* attributes;
    ~AttributesGuard() { ::pthread_attr_destroy(attributes); }
  } attributes_guard{&attributes};
  if (const int code = ::pthread_attr_setstacksize(&attributes, stack_size); code != 0) {
    return {.start_error = code};
  }
  // Lives on this frame: the thread is joined before it ends.
  Start start{body, context};
  pthread_t thread;
  const int created = ::pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        const auto* run = static_cast<const Start*>(raw);
        run->body(run->context);
        return nullptr;
      },
      &start);
  if (created != 0) return {.start_error = created};
  return {.join_error = ::pthread_join(thread, nullptr)};
}

std::string system_error_text(int code) {
  char buffer[256] = {};
  // GNU strerror_r may return a static text instead of filling the buffer.
  return std::string(::strerror_r(code, buffer, sizeof buffer));
}

std::string_view system_error_name(int code) noexcept {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* name = ::strerrorname_np(code)) return name;
#else
  (void)code;
#endif
  return {};
}

void write_standard_error(std::string_view text) noexcept {
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

void* allocate_aligned(std::size_t size, std::size_t alignment) noexcept {
  void* memory = nullptr;
  if (::posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0) {
    return nullptr;
  }
  return memory;
}

void release_aligned(void* memory) noexcept {
  std::free(memory);
}

}  // namespace velmo::platform
