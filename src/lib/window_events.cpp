#include "src/lib/window_events.h"

namespace orvanel {

void on_window_event(const velmo::WindowHandle& window, const velmo::WindowEvent& event) {
  const auto* close = std::get_if<velmo::window_events::CloseRequested>(&event);
  if (close == nullptr) return;
  // A failed hide still prevents the close: the window then stays open, never destroyed.
  (void)window.hide();
  close->prevent_close();
}

}  // namespace orvanel
