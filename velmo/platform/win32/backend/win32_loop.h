#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <optional>

#include "velmo/platform/backend.h"

namespace velmo::platform::win32 {

// The thread's message loop. Posts reach it as one message to a message-only window, which
// then runs every queued task, so a burst of posts costs one message.
class Win32Loop final : public EventLoop {
 public:
  // Loop thread: the calling one.
  static Result<std::unique_ptr<Win32Loop>> create();
  ~Win32Loop() override;

  int run() override;
  void stop(int exit_code) override;
  void quit_when_idle(int exit_code) override;
  Result<void> post(Task task) override;
  bool is_loop_thread() const override;

 private:
  Win32Loop(HWND window, DWORD thread);
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
  void run_tasks();

  HWND window_;
  const DWORD thread_;
  std::mutex mutex_;
  std::deque<Task> queue_;
  bool wake_pending_ = false;
  bool ended_ = false;
  std::optional<int> stop_code_;
  std::optional<int> quit_code_;
};

}  // namespace velmo::platform::win32
