#include <algorithm>
#include <cmath>

#include "velmo/platform/headless/headless_backend.h"

namespace velmo::platform::headless {

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, WindowOptions options,
                               WindowCallbacks callbacks)
    : backend_(backend), options_(std::move(options)), callbacks_(std::move(callbacks)) {
  title_ = options_.title;
  visible_ = options_.visible;
  if (options_.position && !options_.center) {
    position_ = {static_cast<std::int32_t>(std::lround(options_.position->x)),
                 static_cast<std::int32_t>(std::lround(options_.position->y))};
  }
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

PhysicalSize HeadlessWindow::outer_size() const {
  PhysicalSize size = inner_size();
  if (options_.decorations) size.height += title_bar_height;
  return size;
}

std::optional<PhysicalPosition> HeadlessWindow::inner_position() const {
  PhysicalPosition inner = position_;
  if (options_.decorations) inner.y += static_cast<std::int32_t>(title_bar_height);
  return inner;
}

Result<void> HeadlessWindow::toggle_maximize() {
  maximized_ = !maximized_;
  if (callbacks_.on_resized) callbacks_.on_resized(inner_size());
  return {};
}

Result<void> HeadlessWindow::minimize() {
  system_minimize(true);
  return {};
}

Result<void> HeadlessWindow::set_fullscreen(bool fullscreen) {
  fullscreen_ = fullscreen;
  if (callbacks_.on_resized) callbacks_.on_resized(inner_size());
  return {};
}

std::optional<MonitorInfo> HeadlessWindow::current_monitor() const {
  // The monitor under the frame's centre.
  const PhysicalSize outer = outer_size();
  const double x = position_.x + outer.width / 2.0;
  const double y = position_.y + outer.height / 2.0;
  for (const auto& monitor : backend_.monitors_) {
    if (x >= monitor.position.x && y >= monitor.position.y &&
        x < monitor.position.x + static_cast<double>(monitor.size.width) &&
        y < monitor.position.y + static_cast<double>(monitor.size.height)) {
      return monitor;
    }
  }
  return std::nullopt;
}

void HeadlessWindow::system_move(PhysicalPosition outer) {
  position_ = outer;
  if (callbacks_.on_moved) callbacks_.on_moved(outer);
}

void HeadlessWindow::system_set_theme(std::optional<Theme> theme) {
  theme_ = theme;
  if (theme && callbacks_.on_theme_changed) callbacks_.on_theme_changed(*theme == Theme::dark);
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
  steps_.push_back("navigate " + std::string(url));
  page_commits(std::string(url));
  if (callbacks_.on_page_loaded) callbacks_.on_page_loaded(url_);
  return {};
}

void HeadlessWebView::page_commits(std::string url) {
  url_ = std::move(url);
  if (callbacks_.on_document_committed) callbacks_.on_document_committed(url_);
}

Result<void> HeadlessWebView::evaluate_script(std::string_view script) {
  evaluated_.emplace_back(script);
  steps_.push_back("script " + std::string(script));
  return {};
}

std::shared_ptr<HeadlessWebView::Reply> HeadlessWebView::page_sends(
    std::string body, bool from_main_frame, std::function<void(const Reply&)> on_answer) {
  auto reply = std::make_shared<Reply>();
  if (!callbacks_.on_script_message) return reply;
  // Stands for the engine's reply object, which belongs to the loop thread.
  struct Release {
    std::shared_ptr<Reply> reply;
    explicit Release(std::shared_ptr<Reply> held) : reply(std::move(held)) {}
    Release(Release&&) noexcept = default;
    ~Release() {
      if (reply) reply->released_on = std::this_thread::get_id();
    }
  };
  callbacks_.on_script_message(
      ScriptMessage{std::make_shared<HeldText>(std::move(body)), url_, from_main_frame},
      [reply, on_answer, release = Release(reply)](bool ok, std::string answer) {
        ++reply->answers;
        reply->answered_on = std::this_thread::get_id();
        reply->answered = true;
        reply->ok = ok;
        reply->body = std::move(answer);
        if (on_answer) on_answer(*reply);
      });
  return reply;
}

}  // namespace velmo::platform::headless
