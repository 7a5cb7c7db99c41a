#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "velmo/diag/error.h"

namespace velmo {

struct ThreadSpec {
  std::string_view name;   // given to the system where it allows (truncated only there)
  std::size_t stack_size;  // reserved address space, committed only as it is touched
};

// Starts one system thread with that stack, runs `body` on it and waits for its end. Fails
// with the system's error when the thread cannot be created (then `body` never runs).
// `body` must not throw: an exception leaving it ends the process.
Result<void> run_thread_and_wait(const ThreadSpec& spec, std::move_only_function<void()> body);

}  // namespace velmo
