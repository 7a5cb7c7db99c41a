#include <cstdlib>

#include "velmo/core/app_core.h"

namespace velmo::detail {

void AppCore::request_exit(int exit_code) {
  notify(run_events::ExitRequested{exit_code});
  // Waiting work still runs; the loop leaves once idle.
  parts_.loop->quit_when_idle(exit_code);
}

void AppCore::exit_cleanup() {
  // May run twice (the loop's end, then a late exit that cannot be posted); the second time
  // releases only what was registered since.
  exiting_ = true;
  tasks_.shut_down();
  forget_tray_icons();
  resources_.release_all();
  for (auto& [id, window] : windows_) {
    window.record->resources.release_all();
    if (window.native) {
      bool visible = false;
      {
        std::lock_guard lock(window.record->state_mutex);
        visible = window.record->state.visible;
        window.record->state.visible = false;
      }
      if (visible) window.native->hide();
    }
  }
  std::vector<std::shared_ptr<WebViewRecord>> webviews;
  {
    std::lock_guard lock(registry_mutex_);
    for (const auto& [label, webview] : webviews_) webviews.push_back(webview);
  }
  for (const auto& webview : webviews) webview->resources.release_all();
}

}  // namespace velmo::detail

namespace velmo {

void AppHandle::exit(int exit_code) const {
  auto posted = core_->post([weak = std::weak_ptr(core_), exit_code] {
    if (auto core = weak.lock()) core->request_exit(exit_code);
  });
  if (posted) return;
  end_process(exit_code);
}

void AppHandle::end_process(int exit_code) const {
  core_->exit_cleanup();
  std::exit(exit_code);
}

}  // namespace velmo
