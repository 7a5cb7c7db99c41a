#include "velmo/platform/gtk/gtk_loop.h"

#include <utility>

namespace velmo::platform::gtk {

GtkEventLoop::GtkEventLoop()
    : loop_thread_(std::this_thread::get_id()), loop_(g_main_loop_new(nullptr, FALSE)) {}

GtkEventLoop::~GtkEventLoop() {
  finish();
}

int GtkEventLoop::run() {
  if (ran_) return exit_code_;
  ran_ = true;
  // A quit before the loop runs would be forgotten by GLib, so a stop made earlier is kept here.
  if (!stopping_) g_main_loop_run(loop_.get());
  finish();
  if (escaped_) std::rethrow_exception(std::exchange(escaped_, nullptr));
  return exit_code_;
}

void GtkEventLoop::stop(int exit_code) {
  exit_code_ = exit_code;
  stopping_ = true;
  g_main_loop_quit(loop_.get());
}

void GtkEventLoop::quit_when_idle(int exit_code) {
  exit_code_ = exit_code;
  if (idle_quit_source_ == 0) {
    // Below every toolkit priority, so it only fires once redraws, events and tasks are done.
    idle_quit_source_ = g_idle_add_full(G_PRIORITY_LOW, &GtkEventLoop::check_idle, this, nullptr);
  }
}

Result<void> GtkEventLoop::post(Task task) {
  std::unique_lock lock(mutex_);
  if (ended_) {
    lock.unlock();
    // The task dies here, outside the lock, in case its destructor posts again.
    Task discarded = std::move(task);
    return fail(ErrorKind::runtime, "the event loop has ended");
  }
  queue_.push_back(std::move(task));
  if (drain_source_ == 0) {
    drain_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkEventLoop::drain_queue, this, nullptr);
  }
  return {};
}

bool GtkEventLoop::is_loop_thread() const {
  return std::this_thread::get_id() == loop_thread_;
}

gboolean GtkEventLoop::drain_queue(gpointer self) {
  auto* loop = static_cast<GtkEventLoop*>(self);
  std::deque<Task> batch;
  {
    std::lock_guard lock(loop->mutex_);
    batch.swap(loop->queue_);
    loop->drain_source_ = 0;
  }
  while (!batch.empty() && !loop->stopping_) {
    Task task = std::move(batch.front());
    batch.pop_front();
    // No exception may cross into GLib: keep the first one, stop, and rethrow it from run().
    try {
      task();
    } catch (...) {
      if (!loop->escaped_) loop->escaped_ = std::current_exception();
      loop->stop(101);
    }
  }
  if (!batch.empty()) {
    // Stopped mid-batch: put the rest back so that finish() discards it with the others.
    std::lock_guard lock(loop->mutex_);
    for (auto it = batch.rbegin(); it != batch.rend(); ++it)
      loop->queue_.push_front(std::move(*it));
  }
  return G_SOURCE_REMOVE;
}

gboolean GtkEventLoop::check_idle(gpointer self) {
  auto* loop = static_cast<GtkEventLoop*>(self);
  {
    std::lock_guard lock(loop->mutex_);
    if (!loop->queue_.empty()) return G_SOURCE_CONTINUE;
  }
  // Reaching here at this priority means no event, redraw or task was ready.
  loop->idle_quit_source_ = 0;
  g_main_loop_quit(loop->loop_.get());
  return G_SOURCE_REMOVE;
}

void GtkEventLoop::finish() {
  std::deque<Task> discarded;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    discarded.swap(queue_);
    if (drain_source_ != 0) {
      g_source_remove(drain_source_);
      drain_source_ = 0;
    }
  }
  if (idle_quit_source_ != 0) {
    g_source_remove(idle_quit_source_);
    idle_quit_source_ = 0;
  }
  // Destroyed outside the lock: a task's captures may post, which now fails cleanly.
  discarded.clear();
}

}  // namespace velmo::platform::gtk
