#include "velmo/core/webview_slot.h"

#include <type_traits>
#include <utility>

namespace velmo::detail {

Result<void> WebViewSlot::complete(std::unique_ptr<platform::WebView> view) {
  if (view_ || !view) return fail(ErrorKind::invalid, "the web view was already handed over");
  view_ = std::move(view);
  Result<void> first;
  for (Step& step : std::exchange(waiting_, {})) {
    Result<void> done = std::visit(
        [this](auto& s) -> Result<void> {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, Navigate>) {
            return view_->navigate(s.url);
          } else if constexpr (std::is_same_v<S, Script>) {
            return view_->evaluate_script(s.text);
          } else {
            return view_->execute_editing_command(s);
          }
        },
        step);
    if (!done && first) first = std::move(done);
  }
  return first;
}

Result<void> WebViewSlot::navigate(std::string_view url) {
  if (view_) return view_->navigate(url);
  url_.assign(url);
  waiting_.emplace_back(Navigate{std::string(url)});
  return {};
}

Result<void> WebViewSlot::evaluate_script(std::string_view script) {
  if (view_) return view_->evaluate_script(script);
  waiting_.emplace_back(Script{std::string(script)});
  return {};
}

std::string WebViewSlot::url() const {
  return view_ ? view_->url() : url_;
}

Result<void> WebViewSlot::execute_editing_command(platform::EditingCommand command) {
  if (view_) return view_->execute_editing_command(command);
  waiting_.emplace_back(command);
  return {};
}

}  // namespace velmo::detail
