#include "velmo/core/loop_task.h"

#include "velmo/core/app_core.h"

namespace velmo::detail {

Result<void> hand_over(const AppHandle& app, platform::Task task) {
  if (app.is_loop_thread()) {
    task();
    return {};
  }
  return app.post(std::move(task));
}

void release_on_loop(const std::weak_ptr<AppCore>& app, std::shared_ptr<void> native) {
  if (!native) return;
  auto core = app.lock();
  if (!core || core->loop().is_loop_thread()) return;
  // A failed post destroys the task here: the loop is gone and nothing else will run there.
  (void)core->post([native = std::move(native)]() mutable { native.reset(); });
}

}  // namespace velmo::detail
