/*
 * Runs tasks on a small set of shared workers, and longer waits on threads of their own. submit()
 * queues a task and may start a worker; work() takes tasks off the queue until stopping is set;
 * start_waiting() starts a thread and joins those that have ended. shut_down() takes the queue and
 * both thread lists out of the state, then joins with the mutex free. One mutex guards the queue,
 * the lists and the counters.
 */
#include "velmo/core/task_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <source_location>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velmo {

// Held by shared pointer and captured by each thread, so a thread that shut the pool down from its
// own task, and was detached, still has a valid mutex and sink after the TaskPool is gone.
struct TaskPool::State {
  explicit State(FailureSink sink) : on_failure(std::move(sink)) {}

  FailureSink on_failure;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;
  std::vector<std::jthread> workers;
  struct Waiting {
    std::jthread thread;
    // Set by the thread as it ends; shared, as a thread that shut the pool down outlives its entry.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
  };
  std::vector<Waiting> waiting;
  std::size_t idle = 0;
  std::size_t started = 0;
  bool stopping = false;
};

namespace {

// The sink is called after the catch blocks, when the caught exception has been dealt with.
// Because of noexcept, a sink that throws ends the process through std::terminate.
template <class F>
void run_guarded(const TaskPool::FailureSink& on_failure, F& body) noexcept {
  std::optional<FatalUnwind> failed;
  try {
    body();
  } catch (const FatalUnwind& unwind) {
    failed = unwind;
  } catch (const std::exception& error) {
    write_fatal_report(std::string("uncaught exception in a task: ") + error.what(),
                       std::source_location::current());
    failed = FatalUnwind{};
  } catch (...) {
    write_fatal_report("uncaught exception of unknown type in a task",
                       std::source_location::current());
    failed = FatalUnwind{};
  }
  if (failed && on_failure) on_failure(*failed);
}

Error thread_error(const std::system_error& error) {
  return Error::make(ErrorKind::system, std::string("cannot start a task thread: ") + error.what());
}

void join_or_leave(std::jthread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

}  // namespace

void TaskPool::work(const std::shared_ptr<State>& state) {
  while (true) {
    Task task;
    {
      std::unique_lock lock(state->mutex);
      ++state->idle;
      state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
      --state->idle;
      // Checked before the queue is read: shut_down() empties the queue in the same locked step
      // that sets the flag, so front() would have no element.
      if (state->stopping) return;
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
    run_guarded(state->on_failure, task);
    // Its captures go here, on the worker, before it looks for more.
    task = nullptr;
  }
}

std::size_t TaskPool::default_size() {
  const std::size_t hardware = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(hardware, 1, 4);
}

TaskPool::TaskPool(std::size_t size, FailureSink on_failure)
    : size_(std::max<std::size_t>(size, 1)),
      state_(std::make_shared<State>(std::move(on_failure))) {}

TaskPool::~TaskPool() {
  shut_down();
}

Result<void> TaskPool::submit(Task task) {
  std::unique_lock lock(state_->mutex);
  if (state_->stopping) {
    lock.unlock();
    task = nullptr;
    return fail(ErrorKind::runtime, std::string(task_refused_text));
  }
  state_->queue.push_back(std::move(task));
  // idle still counts a worker that was notified but has not woken yet, so the queue length is
  // compared with it. With one idle worker and size 4, a first task gives 1 > 1 and starts
  // nothing; a second one before it wakes gives 2 > 1 and starts another worker.
  if (state_->queue.size() > state_->idle && state_->workers.size() < size_) {
    const std::string name = std::string(task_thread_prefix) + std::to_string(state_->started + 1);
    try {
      state_->workers.emplace_back([state = state_, name] {
        set_current_thread_name(name);
        work(state);
      });
      ++state_->started;
    } catch (const std::system_error& error) {
      // The workers already there take it; with none, nobody would.
      if (state_->workers.empty()) {
        // Still the task pushed above, as the lock has been held since then; unrun is destroyed
        // after the unlock.
        Task unrun = std::move(state_->queue.back());
        state_->queue.pop_back();
        lock.unlock();
        return std::unexpected(thread_error(error));
      }
    }
  }
  state_->wake.notify_one();
  return {};
}

Result<void> TaskPool::start_waiting(std::string name, WaitingTask task) {
  std::vector<State::Waiting> finished;
  std::unique_lock lock(state_->mutex);
  if (state_->stopping) {
    lock.unlock();
    task = nullptr;
    return fail(ErrorKind::runtime, std::string(task_refused_text));
  }
  // Threads that ended by themselves are joined here, so they do not pile up.
  for (auto it = state_->waiting.begin(); it != state_->waiting.end();) {
    if (*it->done) {
      finished.push_back(std::move(*it));
      it = state_->waiting.erase(it);
    } else {
      ++it;
    }
  }
  State::Waiting entry;
  try {
    entry.thread = std::jthread([state = state_, done = entry.done, name = std::move(name),
                                 task = std::move(task)](std::stop_token stop) mutable {
      set_current_thread_name(name);
      auto body = [&] { task(std::move(stop)); };
      run_guarded(state->on_failure, body);
      task = nullptr;
      // start_waiting() reads the flag under this mutex. It is set after the task's captures are
      // gone, so joining a finished entry waits only for the thread's last steps.
      std::lock_guard done_lock(state->mutex);
      *done = true;
    });
  } catch (const std::system_error& error) {
    lock.unlock();
    return std::unexpected(thread_error(error));
  }
  state_->waiting.push_back(std::move(entry));
  lock.unlock();
  for (auto& gone : finished) gone.thread.join();
  return {};
}

// A second call finds the lists empty and returns without waiting for joins the first may still be
// doing.
void TaskPool::shut_down() {
  std::deque<Task> dropped;
  std::vector<std::jthread> workers;
  std::vector<State::Waiting> waiting;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->queue);
    workers.swap(state_->workers);
    waiting.swap(state_->waiting);
  }
  state_->wake.notify_all();
  // Destroyed here, unrun: whatever they hold (a call's answer) says so as it goes.
  dropped.clear();
  // Every waiting task is asked to stop before the first join, so their endings overlap rather
  // than add up.
  for (auto& entry : waiting) entry.thread.request_stop();
  for (auto& worker : workers) join_or_leave(worker);
  for (auto& entry : waiting) join_or_leave(entry.thread);
}

std::size_t TaskPool::threads_started() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}

}  // namespace velmo
