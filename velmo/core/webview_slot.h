#pragma once

// A web view as the core holds it. A backend may hand its view over after create_webview has
// returned; until then navigations, scripts and editing commands wait here, in their order.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmo/platform/backend.h"

namespace velmo::detail {

class WebViewSlot final : public platform::WebView {
 public:
  // `url` is the address the view was asked to show first.
  explicit WebViewSlot(std::string url) : url_(std::move(url)) {}

  // Loop thread, once. Takes the backend's view and replays what waited, in order; a step that
  // fails does not hold up the later ones, and the first failure is returned.
  Result<void> complete(std::unique_ptr<platform::WebView> view);
  bool ready() const { return view_ != nullptr; }

  Result<void> navigate(std::string_view url) override;
  Result<void> evaluate_script(std::string_view script) override;
  std::string url() const override;
  Result<void> execute_editing_command(platform::EditingCommand command) override;

 private:
  struct Navigate {
    std::string url;
  };
  struct Script {
    std::string text;
  };
  using Step = std::variant<Navigate, Script, platform::EditingCommand>;

  std::unique_ptr<platform::WebView> view_;
  std::string url_;  // while pending: the address asked for last
  std::vector<Step> waiting_;
};

}  // namespace velmo::detail
