// Replaces every form of the global allocation functions: a failed allocation is reported in
// one line and ends the process at once, with no unwinding and no fatal report (which would
// itself need memory).

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <io.h>
#include <malloc.h>
#else
#include <unistd.h>
#endif

namespace {

[[noreturn]] void allocation_failed(std::size_t size) noexcept {
  char line[80] = "memory allocation of ";
  char* at = line + sizeof("memory allocation of ") - 1;
  at = std::to_chars(at, line + 50, size).ptr;
  constexpr char tail[] = " bytes failed\n";
  for (char c : tail) {
    if (c != '\0') *at++ = c;
  }
#if defined(_WIN32)
  (void)::_write(2, line, static_cast<unsigned>(at - line));
#else
  (void)!::write(2, line, static_cast<std::size_t>(at - line));
#endif
  std::abort();
}

void* allocate(std::size_t size) noexcept {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) allocation_failed(size);
  return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
  const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
  void* memory = ::_aligned_malloc(size == 0 ? 1 : size, align);
#else
  void* memory = nullptr;
  if (::posix_memalign(&memory, align < sizeof(void*) ? sizeof(void*) : align,
                       size == 0 ? 1 : size) != 0) {
    memory = nullptr;
  }
#endif
  if (memory == nullptr) allocation_failed(size);
  return memory;
}

void release_aligned(void* memory) noexcept {
#if defined(_WIN32)
  ::_aligned_free(memory);
#else
  std::free(memory);
#endif
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  release_aligned(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  release_aligned(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  release_aligned(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  release_aligned(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  release_aligned(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  release_aligned(memory);
}
