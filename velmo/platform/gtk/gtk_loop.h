#pragma once

#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

// The GLib main loop of the default context, bound to the thread that made it. Tasks from any
// thread go through one queue drained by one idle source, so they keep their posting order.
class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop();
  ~GtkEventLoop() override;

  int run() override;
  void stop(int exit_code) override;
  void quit_when_idle(int exit_code) override;
  Result<void> post(Task task) override;
  bool is_loop_thread() const override;

 private:
  static gboolean drain_queue(gpointer self);
  static gboolean check_idle(gpointer self);
  void finish();

  const std::thread::id loop_thread_;
  g_main_loop_ptr loop_;

  std::mutex mutex_;
  std::deque<Task> queue_;  // guarded by mutex_
  bool ended_ = false;      // guarded by mutex_
  guint drain_source_ = 0;  // guarded by mutex_; 0 while no drain is scheduled

  // Loop thread only.
  bool ran_ = false;
  bool stopping_ = false;
  int exit_code_ = 0;
  guint idle_quit_source_ = 0;
  std::exception_ptr escaped_;
};

}  // namespace velmo::platform::gtk
