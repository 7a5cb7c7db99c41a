#pragma once

// What the diagnostics stand on: the system's threads, error texts and raw output. Each system
// implements it in its own folder (posix/, linux/); nothing here may allocate where the
// out-of-memory path calls it, nor report through velmo/diag, which is built on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::platform {

// How a thread run went: zero, or the system's error number for starting or joining it.
struct ThreadRun {
  int start_error = 0;
  int join_error = 0;
};

// Starts one system thread with `stack_size` bytes of reserved stack, runs `body(context)` on it
// and waits for its end.
ThreadRun run_system_thread(std::size_t stack_size, void (*body)(void*), void* context) noexcept;

// The system's number for the calling thread, as its tools show it.
unsigned long long system_thread_id() noexcept;

// Names the calling thread for the system, shortened only where the system keeps fewer bytes.
void set_system_thread_name(std::string_view name);

// The system's text for an error number, as it gives it.
std::string system_error_text(int code);
// The system's short name for an error number ("EAGAIN"); empty when it has none.
std::string_view system_error_name(int code) noexcept;

// Writes to standard error in one call, without buffering or allocation.
void write_standard_error(std::string_view text) noexcept;
// Writes the calling thread's stack to standard error, where the system can tell it.
void write_stack_trace() noexcept;

// Memory aligned beyond what malloc promises; null when there is none. Released only through
// release_aligned.
void* allocate_aligned(std::size_t size, std::size_t alignment) noexcept;
void release_aligned(void* memory) noexcept;

}  // namespace velmo::platform
