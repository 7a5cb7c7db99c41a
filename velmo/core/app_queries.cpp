#include <algorithm>

#include "velmo/core/app_core.h"
#include "velmo/core/handles.h"

namespace velmo {

namespace detail {

std::vector<std::shared_ptr<WebViewRecord>> AppCore::all_webviews() const {
  std::vector<std::shared_ptr<WebViewRecord>> all;
  std::lock_guard lock(registry_mutex_);
  all.reserve(webviews_.size());
  for (const auto& [label, webview] : webviews_) all.push_back(webview);
  return all;
}

platform::Window* AppCore::native_window(std::uint64_t id) {
  NativeWindow* window = find_native(id);
  return window ? window->native.get() : nullptr;
}

platform::WebView* AppCore::native_webview(std::uint64_t window_id) {
  NativeWindow* window = find_native(window_id);
  if (window == nullptr || window->webviews.empty()) return nullptr;
  return window->webviews.front().get();
}

}  // namespace detail

std::vector<WebViewHandle> AppHandle::webviews() const {
  std::vector<WebViewHandle> handles;
  for (auto& record : core_->all_webviews()) handles.emplace_back(std::move(record));
  return handles;
}

std::vector<WindowHandle> AppHandle::windows() const {
  std::vector<WindowHandle> out;
  for (const auto& webview : webviews()) {
    WindowHandle window = webview.window();
    if (!window.record()) continue;
    const bool seen = std::ranges::any_of(
        out, [&](const WindowHandle& known) { return known.record() == window.record(); });
    if (!seen) out.push_back(std::move(window));
  }
  std::ranges::sort(out, {}, &WindowHandle::id);
  return out;
}

platform::Window* AppHandle::native_window(const WindowHandle& window) const {
  if (!is_loop_thread() || !window.record()) return nullptr;
  // A handle from another application names none of this one's windows.
  if (window.record()->app.lock() != core_) return nullptr;
  return core_->native_window(window.id());
}

const platform::Backend& AppHandle::backend() const {
  return core_->backend();
}

const Context& AppHandle::context() const {
  return core_->context();
}

}  // namespace velmo
