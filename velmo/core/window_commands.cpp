#include "velmo/core/app_core.h"

namespace velmo::detail {

Result<void> AppCore::window_command(const std::shared_ptr<WindowRecord>& window,
                                     WindowCommand command) {
  const std::uint64_t id = window->id;
  if (parts_.loop->is_loop_thread()) {
    dispatch([&] { handle_window_command(id, command); });
    return {};
  }
  // Queued and not waited for; the window may be gone by the time it runs.
  return post([weak = weak_from_this(), id, command] {
    if (auto core = weak.lock()) core->handle_window_command(id, command);
  });
}

void AppCore::handle_window_command(std::uint64_t id, WindowCommand command) {
  auto* window = find_native(id);
  if (window == nullptr) return;
  WindowRecord& record = *window->record;
  platform::Window& native = *window->native;
  // The state lock is never held across a native call: the native may call back.
  switch (command) {
    case WindowCommand::show: {
      bool maximized = false;
      {
        std::lock_guard lock(record.state_mutex);
        if (record.state.visible) return;
        record.state.visible = true;
        maximized = record.state.maximized;
      }
      native.show(maximized);
      return;
    }
    case WindowCommand::hide: {
      {
        std::lock_guard lock(record.state_mutex);
        if (!record.state.visible) return;
        record.state.visible = false;
      }
      native.hide();
      return;
    }
    case WindowCommand::unminimize: {
      // The system's word, not the last event we saw: a minimise may not have reached us yet.
      const bool minimized = native.is_minimized();
      {
        std::lock_guard lock(record.state_mutex);
        record.state.minimized = minimized;
      }
      if (!minimized) return;
      native.unminimize();
      std::lock_guard lock(record.state_mutex);
      record.state.minimized = false;
      return;
    }
    case WindowCommand::set_focus: {
      {
        std::lock_guard lock(record.state_mutex);
        if (!record.state.visible || record.state.minimized) return;
      }
      if (native.is_foreground()) return;
      (void)native.request_foreground();
      return;
    }
  }
}

}  // namespace velmo::detail
