// Replaces every form of the global allocation functions: a failed allocation is reported in
// one line and ends the process at once, with no unwinding and no fatal report (which would
// itself need memory).

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "velmo/platform/diag_system.h"

namespace {

[[noreturn]] void allocation_failed(std::size_t size) noexcept {
  char line[80] = "memory allocation of ";
  char* at = line + sizeof("memory allocation of ") - 1;
  at = std::to_chars(at, line + 50, size).ptr;
  constexpr char tail[] = " bytes failed\n";
  for (char c : tail) {
    if (c != '\0') *at++ = c;
  }
  velmo::platform::write_standard_error(
      std::string_view(line, static_cast<std::size_t>(at - line)));
  std::abort();
}

void* allocate(std::size_t size) noexcept {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) allocation_failed(size);
  return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
  void* memory =
      velmo::platform::allocate_aligned(size == 0 ? 1 : size, static_cast<std::size_t>(alignment));
  if (memory == nullptr) allocation_failed(size);
  return memory;
}

void release_aligned(void* memory) noexcept {
  velmo::platform::release_aligned(memory);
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
