#include "velmo/core/handles.h"

#include "velmo/core/app_core.h"

namespace velmo {

std::optional<WebViewHandle> AppHandle::webview(std::string_view label) const {
  auto record = core_->find_webview(label);
  if (!record) return std::nullopt;
  return WebViewHandle(std::move(record));
}

std::vector<WebViewHandle> AppHandle::webviews_hosted_by(std::string_view window_label) const {
  std::vector<WebViewHandle> handles;
  for (auto& record : core_->webviews_hosted_by(window_label)) {
    handles.emplace_back(std::move(record));
  }
  return handles;
}

Result<void> AppHandle::post(platform::Task task) const {
  return core_->post(std::move(task));
}

std::shared_ptr<void> AppHandle::state_slot(std::type_index type,
                                            std::shared_ptr<void> (*make)()) const {
  return core_->state_slot(type, make);
}

std::string AppHandle::generated_id(std::string_view prefix) const {
  return core_->generated_id(prefix);
}

TaskPool& AppHandle::tasks() const {
  return core_->tasks();
}

bool AppHandle::is_loop_thread() const {
  return core_->loop().is_loop_thread();
}

ResourceTable& AppHandle::resources() const {
  return core_->resources();
}

Result<WindowHandle> AppHandle::create_window(const WindowConfig& config) const {
  if (!is_loop_thread()) return fail(ErrorKind::invalid, "windows are made on the loop thread");
  return core_->create_window(config);
}

Result<WebViewHandle> AppHandle::add_webview(const WindowHandle& window, std::string label,
                                             const WindowAddress& address) const {
  if (!is_loop_thread()) return fail(ErrorKind::invalid, "web views are made on the loop thread");
  return core_->add_webview(window.id(), std::move(label), address);
}

const std::string& WindowHandle::label() const {
  return record_->label;
}
std::uint64_t WindowHandle::id() const {
  return record_->id;
}
ResourceTable& WindowHandle::resources() const {
  return record_->resources;
}

WindowState WindowHandle::state() const {
  std::lock_guard lock(record_->state_mutex);
  return record_->state;
}

namespace {

Result<void> send(const std::shared_ptr<detail::WindowRecord>& record,
                  detail::WindowCommand command) {
  auto core = record->app.lock();
  if (!core) return fail(ErrorKind::runtime, "the application has ended");
  return core->window_command(record, command);
}

}  // namespace

Result<void> WindowHandle::show() const {
  return send(record_, detail::WindowCommand::show);
}
Result<void> WindowHandle::hide() const {
  return send(record_, detail::WindowCommand::hide);
}
Result<void> WindowHandle::unminimize() const {
  return send(record_, detail::WindowCommand::unminimize);
}
Result<void> WindowHandle::set_focus() const {
  return send(record_, detail::WindowCommand::set_focus);
}

const std::string& WebViewHandle::label() const {
  return record_->label;
}
ResourceTable& WebViewHandle::resources() const {
  return record_->resources;
}

WindowHandle WebViewHandle::window() const {
  std::lock_guard lock(record_->host_mutex);
  return WindowHandle(record_->host);
}

std::optional<WindowWithView> find_webview_window(const AppHandle& app, std::string_view label) {
  auto webview = app.webview(label);
  if (!webview) return std::nullopt;
  WindowHandle window = webview->window();
  for (const auto& hosted : app.webviews_hosted_by(window.label())) {
    if (hosted.label() != window.label()) return std::nullopt;
  }
  return WindowWithView{std::move(*webview), std::move(window)};
}

}  // namespace velmo
