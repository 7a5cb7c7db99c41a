#include "src/lib/main_window.h"

namespace orvanel {

std::optional<velmo::WindowWithView> get_main_window(const velmo::AppHandle& app) {
  return velmo::find_webview_window(app, "main");
}

void raise_main_window(const velmo::AppHandle& app) {
  const auto main = get_main_window(app);
  if (!main) return;
  (void)main->window.show();
  (void)main->window.unminimize();
  (void)main->window.set_focus();
}

}  // namespace orvanel
