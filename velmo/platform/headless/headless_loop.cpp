/*
 * Runs posted tasks one at a time in run(), with one mutex over the queue, the exit codes and the
 * scripted faults. stop() ends the loop before the next task; quit_when_idle() lets the queue
 * empty first.
 */
#include "velmo/platform/headless/headless_loop.h"

#include <utility>

namespace velmo::platform::headless {

HeadlessLoop::HeadlessLoop() : owner_(std::this_thread::get_id()) {}

int HeadlessLoop::run() {
  std::unique_lock lock(mutex_);
  running_ = true;
  while (true) {
    if (stop_code_) break;
    if (queue_.empty()) {
      if (quit_code_) break;
      wake_.wait(lock, [this] { return !queue_.empty() || stop_code_ || quit_code_; });
      continue;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked so that the task itself can call post() or stop() without deadlock.
    lock.unlock();
    task();
    // The task is destroyed outside the lock too: its captures may post.
    task = nullptr;
    lock.lock();
  }
  // Set under the lock that also covers taking the queue, so no later post can slip in a task.
  ended_ = true;
  running_ = false;
  // stop() outranks: after quit_when_idle(0) and stop(3) the result is 3.
  const int code = stop_code_ ? *stop_code_ : *quit_code_;
  // Tasks left behind are dropped, as a real loop drops its messages at exit.
  std::deque<Task> dropped = std::move(queue_);
  lock.unlock();
  dropped.clear();
  return code;
}

void HeadlessLoop::stop(int exit_code) {
  std::lock_guard lock(mutex_);
  // The first code stays; later calls do not replace it.
  if (!stop_code_) stop_code_ = exit_code;
  wake_.notify_all();
}

void HeadlessLoop::quit_when_idle(int exit_code) {
  std::lock_guard lock(mutex_);
  if (!quit_code_) quit_code_ = exit_code;
  wake_.notify_all();
}

void HeadlessLoop::fault_posts(std::deque<PostFault> faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
}

Result<void> HeadlessLoop::post(Task task) {
  std::unique_lock lock(mutex_);
  PostFault fault = PostFault::none;
  if (!faults_.empty()) {
    fault = faults_.front();
    faults_.pop_front();
  }
  if (fault == PostFault::drop) {
    // Destroying the task may run code that posts again, so the lock goes first.
    lock.unlock();
    task = nullptr;
    return {};
  }
  if (ended_ || fault == PostFault::refuse) {
    lock.unlock();
    task = nullptr;
    return fail(ErrorKind::runtime, "the event loop has ended");
  }
  queue_.push_back(std::move(task));
  wake_.notify_all();
  return {};
}

bool HeadlessLoop::is_loop_thread() const {
  return std::this_thread::get_id() == owner_;
}

}  // namespace velmo::platform::headless
