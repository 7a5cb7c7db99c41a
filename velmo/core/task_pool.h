#pragma once

// The application's workers: work that must not hold up the loop thread.
//
// Thread rule. A task runs on one of a few shared workers (named "velmo-task-<n>"), never on
// the loop thread. It may call whatever is documented "any thread", including AppHandle::post
// and run_on_loop, but must not wait without a bound: a worker that waits takes one of the few
// from everybody. Work that waits for something outside (another process's reply, a file to
// change) goes to start_waiting(), which gives it a thread of its own and a stop token.
//
// Threads start on demand, one more only while every started one is busy, up to the pool's
// size: an application that never hands over work starts none.
//
// Exit. shut_down() (the application calls it as soon as its loop has ended, and when it is
// destroyed) refuses new work, drops the tasks that have not started (destroying them unrun),
// requests stop of every waiting task, and joins every thread before it returns. A task still
// running then finishes while the application is whole: nothing is released before.
//
// A task that throws fails fatally, as it would on the loop: FatalUnwind (after its report) or
// any other exception (reported here) goes to the pool's failure sink; the worker carries on.

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/diag/fatal.h"

namespace velmo {

inline constexpr std::string_view task_refused_text =
    "runtime error: the application is exiting and starts no more tasks";
inline constexpr std::string_view task_thread_prefix = "velmo-task-";

class TaskPool {
 public:
  using Task = std::move_only_function<void()>;
  using WaitingTask = std::move_only_function<void(std::stop_token)>;
  // Called on the failing task's thread.
  using FailureSink = std::function<void(FatalUnwind)>;

  // min(4, the hardware's threads), at least 1.
  static std::size_t default_size();

  TaskPool(std::size_t size, FailureSink on_failure);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // shut_down().
  ~TaskPool();

  // Any thread. Queues `task` for the next free worker. Fails with task_refused_text once shut
  // down, or with the system's error when not even one worker can be started; `task` is then
  // destroyed unrun.
  Result<void> submit(Task task);
  // Any thread. Runs `task` on a thread of its own named `name`; `task` must return soon after
  // its token asks it to stop. Fails as submit() does.
  Result<void> start_waiting(std::string name, WaitingTask task);

  // Any thread, also from a task: its own thread is then left to end by itself, not joined.
  void shut_down();

  std::size_t size() const { return size_; }
  // Workers started so far; waiting tasks' threads do not count.
  std::size_t threads_started() const;

 private:
  struct State;
  static void work(const std::shared_ptr<State>& state);

  std::size_t size_;
  std::shared_ptr<State> state_;
};

}  // namespace velmo
