#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "velmo/core/context.h"
#include "velmo/core/resource_table.h"
#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo {

namespace detail {
class AppCore;
struct WindowRecord;
struct WebViewRecord;
}  // namespace detail

class WindowHandle;
class WebViewHandle;
class TaskPool;

// What the loop knows of a window beyond the system's own state.
struct WindowState {
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
};

// The running application as handlers and other threads reach it. Copies share one application.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

  // Any thread. The registered web view with exactly this label.
  std::optional<WebViewHandle> webview(std::string_view label) const;
  // Any thread. The web views whose host window bears `window_label`.
  std::vector<WebViewHandle> webviews_hosted_by(std::string_view window_label) const;
  // Any thread. Every registered web view, in label order.
  std::vector<WebViewHandle> webviews() const;
  // Any thread. The windows hosting a registered web view, oldest first.
  std::vector<WindowHandle> windows() const;

  // Loop thread. The native window behind `window`; null off the loop thread or once the window
  // is gone. Valid until the loop dispatch in hand returns.
  platform::Window* native_window(const WindowHandle& window) const;
  // System queries beyond one window (monitors, pointer); their thread rules are the backend's.
  const platform::Backend& backend() const;
  const Context& context() const;

  // Loop thread. A window with its web view of the same label, as a configured one is made.
  Result<WindowHandle> create_window(const WindowConfig& config) const;
  // Loop thread. One more web view inside `window`.
  Result<WebViewHandle> add_webview(const WindowHandle& window, std::string label,
                                    const WindowAddress& address) const;

  // Any thread. Runs `task` on the loop thread; fails once the loop has ended.
  Result<void> post(platform::Task task) const;
  // Any thread. The workers for work that must not hold up the loop (see task_pool.h); they
  // refuse work once the loop has ended.
  TaskPool& tasks() const;
  bool is_loop_thread() const;

  // Any thread. Posts an exit request, never carried out inline. When it cannot be posted, the
  // exit clean-up runs at once on this thread and the process ends with `exit_code`.
  void exit(int exit_code) const;

  // Runs the exit clean-up at once on this thread and ends the process with `exit_code`, with
  // no exit notice. For a process that must end before its loop runs (a second copy).
  [[noreturn]] void end_process(int exit_code) const;

  // Released by the exit clean-up.
  ResourceTable& resources() const;

  // Any thread. The application's one T, made on first use and destroyed with the application:
  // what a layer above the core keeps per application, so that two applications never meet.
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_slot(
        typeid(T), [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }));
  }
  // Any thread. "<prefix><n>", n counting from 1 for each prefix in each application.
  std::string generated_id(std::string_view prefix) const;

  const std::shared_ptr<detail::AppCore>& core() const { return core_; }

 private:
  std::shared_ptr<void> state_slot(std::type_index type, std::shared_ptr<void> (*make)()) const;

  std::shared_ptr<detail::AppCore> core_;
};

// A shared handle to a window; holding one keeps nothing alive on screen.
//
// The four commands: on the loop thread each is carried out before the call returns and
// succeeds; from another thread it is queued and not waited for, and fails only once the loop
// has ended. A command for a window that is gone by then is dropped without a word.
class WindowHandle {
 public:
  explicit WindowHandle(std::shared_ptr<detail::WindowRecord> record)
      : record_(std::move(record)) {}

  const std::string& label() const;
  std::uint64_t id() const;
  WindowState state() const;
  ResourceTable& resources() const;

  Result<void> show() const;
  Result<void> hide() const;
  Result<void> unminimize() const;
  // Acts only on a window that is visible, not minimised and not already in front.
  Result<void> set_focus() const;

  const std::shared_ptr<detail::WindowRecord>& record() const { return record_; }

 private:
  std::shared_ptr<detail::WindowRecord> record_;
};

class WebViewHandle {
 public:
  explicit WebViewHandle(std::shared_ptr<detail::WebViewRecord> record)
      : record_(std::move(record)) {}

  const std::string& label() const;
  // The window hosting this web view, read under the web view's host lock.
  WindowHandle window() const;
  ResourceTable& resources() const;

  const std::shared_ptr<detail::WebViewRecord>& record() const { return record_; }

 private:
  std::shared_ptr<detail::WebViewRecord> record_;
};

// A web-view window with the web view it hosts. The members are released window first.
struct WindowWithView {
  WebViewHandle webview;
  WindowHandle window;
};

// The window hosting the web view `label`, when that window is a web-view window: every web
// view it hosts bears the window's own label. Otherwise nothing.
std::optional<WindowWithView> find_webview_window(const AppHandle& app, std::string_view label);

}  // namespace velmo
