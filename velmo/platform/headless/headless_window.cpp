#include <algorithm>
#include <cmath>

#include "velmo/platform/headless/headless_backend.h"

namespace velmo::platform::headless {

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, WindowOptions options,
                               WindowCallbacks callbacks)
    : backend_(backend), options_(std::move(options)), callbacks_(std::move(callbacks)) {
  title_ = options_.title;
  visible_ = options_.visible;
  if (visible_) backend_.foreground_ = this;
  backend_.windows_.push_back(this);
}

HeadlessWindow::~HeadlessWindow() {
  std::erase(backend_.windows_, this);
  if (backend_.foreground_ == this) backend_.foreground_ = nullptr;
}

void HeadlessWindow::show(bool maximized) {
  ++show_calls_;
  visible_ = true;
  shown_maximized_ = maximized;
  if (maximized) maximized_ = true;
}

void HeadlessWindow::hide() {
  ++hide_calls_;
  visible_ = false;
  if (backend_.foreground_ == this) backend_.foreground_ = nullptr;
}

void HeadlessWindow::unminimize() {
  minimized_ = false;
}

bool HeadlessWindow::is_foreground() const {
  return backend_.foreground_ == this;
}

bool HeadlessWindow::request_foreground() {
  ++foreground_requests_;
  if (refusals_ > 0) {
    --refusals_;
    return false;
  }
  backend_.foreground_ = this;
  return true;
}

PhysicalSize HeadlessWindow::inner_size() const {
  return {static_cast<std::uint32_t>(std::lround(options_.size.width * scale_factor_)),
          static_cast<std::uint32_t>(std::lround(options_.size.height * scale_factor_))};
}

void HeadlessWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  visible_ = false;
  if (backend_.foreground_ == this) backend_.foreground_ = nullptr;
  if (callbacks_.on_destroyed) callbacks_.on_destroyed();
}

void HeadlessWindow::system_minimize(bool tell_core) {
  minimized_ = true;
  if (backend_.foreground_ == this) backend_.foreground_ = nullptr;
  if (tell_core && callbacks_.on_resized) callbacks_.on_resized(inner_size());
}

void HeadlessWindow::system_maximize() {
  maximized_ = true;
  if (callbacks_.on_resized) callbacks_.on_resized(inner_size());
}

bool HeadlessWindow::user_close() {
  if (destroyed_ || !callbacks_.on_close_requested) return false;
  return callbacks_.on_close_requested();
}

void HeadlessWindow::system_set_scale_factor(double factor) {
  scale_factor_ = factor;
  if (callbacks_.on_scale_factor_changed) callbacks_.on_scale_factor_changed(factor);
}

HeadlessWebView::HeadlessWebView(HeadlessBackend& backend, HeadlessWindow& host,
                                 WebViewOptions options, WebViewCallbacks callbacks)
    : backend_(backend),
      host_(host),
      options_(std::move(options)),
      callbacks_(std::move(callbacks)),
      url_(options_.url) {
  backend_.webviews_.push_back(this);
}

HeadlessWebView::~HeadlessWebView() {
  std::erase(backend_.webviews_, this);
}

Result<void> HeadlessWebView::navigate(std::string_view url) {
  url_.assign(url);
  if (callbacks_.on_page_loaded) callbacks_.on_page_loaded(url_);
  return {};
}

Result<void> HeadlessWebView::evaluate_script(std::string_view script) {
  evaluated_.emplace_back(script);
  return {};
}

std::shared_ptr<HeadlessWebView::Reply> HeadlessWebView::page_sends(std::string body,
                                                                    bool from_main_frame) {
  auto reply = std::make_shared<Reply>();
  if (!callbacks_.on_script_message) return reply;
  callbacks_.on_script_message(ScriptMessage{std::move(body), url_, from_main_frame},
                               [reply](bool ok, std::string answer) {
                                 reply->answered = true;
                                 reply->ok = ok;
                                 reply->body = std::move(answer);
                               });
  return reply;
}

}  // namespace velmo::platform::headless
