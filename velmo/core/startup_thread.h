#pragma once

// Builds one value on a dedicated start-up thread with a large stack and hands it back.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "velmo/diag/fatal.h"
#include "velmo/diag/thread.h"

namespace velmo {

inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;
// 32 ASCII characters; the system may keep fewer.
inline constexpr std::string_view startup_thread_name = "builds the generated app context";
// Written, in one write, when the build on the start-up thread failed (54 characters + "\n").
inline constexpr std::string_view startup_failure_line =
    "the generated app context panicked while it was built.\n";

static_assert(startup_thread_name.size() == 32);
static_assert(startup_failure_line.size() == 55);

namespace detail {

// What the start-up thread leaves behind: nothing yet, the value, or the fact that it failed
// (its own report is already written).
template <class T>
struct StartupSlot {
  struct Failed {};
  std::variant<std::monostate, T, Failed> content;
};

[[noreturn]] void startup_thread_failed();

}  // namespace detail

// Runs `build` on the start-up thread and returns its value. Does not return on failure: a
// thread that cannot be started is a fatal failure reported at `where`; a build that fails
// (after its own fatal report on the start-up thread) ends the process with exit code 101.
template <class T>
T build_on_startup_thread(std::move_only_function<T()> build,
                          std::source_location where = std::source_location::current()) {
  auto slot = std::make_shared<detail::StartupSlot<T>>();
  auto started = run_thread_and_wait(
      {.name = startup_thread_name, .stack_size = startup_stack_size},
      [thread_slot = slot, build = std::move(build)]() mutable noexcept {
        try {
          thread_slot->content.template emplace<T>(build());
        } catch (const FatalUnwind&) {
          thread_slot->content.template emplace<typename detail::StartupSlot<T>::Failed>();
        } catch (const std::exception& error) {
          write_fatal_report(error.what(), std::source_location::current());
          thread_slot->content.template emplace<typename detail::StartupSlot<T>::Failed>();
        } catch (...) {
          write_fatal_report("unknown exception", std::source_location::current());
          thread_slot->content.template emplace<typename detail::StartupSlot<T>::Failed>();
        }
        thread_slot.reset();
      });
  if (!started) {
    fatal("unable to create thread with 8MiB stack: " + started.error().message, where);
  }
  auto content = std::exchange(slot->content, std::monostate{});
  slot.reset();
  if (auto* value = std::get_if<T>(&content)) return std::move(*value);
  detail::startup_thread_failed();
}

}  // namespace velmo
