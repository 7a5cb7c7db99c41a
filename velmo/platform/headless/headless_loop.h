#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "velmo/platform/backend.h"

namespace velmo::platform::headless {

// What becomes of a posted task, scripted by tests.
enum class PostFault {
  none,    // queued as usual
  refuse,  // post() fails as after the loop's end
  drop,    // post() succeeds but the task is destroyed unrun
};

// Tasks in posting order on the creating thread; blocks while there is nothing to do.
class HeadlessLoop final : public EventLoop {
 public:
  HeadlessLoop();

  // The next posts, from any thread, meet these faults in order; later ones pass.
  void fault_posts(std::deque<PostFault> faults);

  int run() override;
  void stop(int exit_code) override;
  void quit_when_idle(int exit_code) override;
  Result<void> post(Task task) override;
  bool is_loop_thread() const override;

 private:
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::deque<PostFault> faults_;
  std::optional<int> stop_code_;
  std::optional<int> quit_code_;
  bool running_ = false;
  bool ended_ = false;
};

}  // namespace velmo::platform::headless
