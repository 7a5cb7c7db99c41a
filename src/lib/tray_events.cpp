#include "src/lib/tray_events.h"

#include <utility>

#include "src/lib/main_window.h"

namespace orvanel {

void on_tray_icon_event(const velmo::TrayIcon& tray, velmo::platform::TrayMouseEvent event) {
  using velmo::platform::ButtonState;
  using velmo::platform::MouseButton;
  using velmo::platform::TrayMouseEvent;
  if (event.kind != TrayMouseEvent::Kind::click) return;
  if (event.button != MouseButton::left) return;
  if (event.state != ButtonState::up) return;
  raise_main_window(tray.app());
}

void on_tray_icon_event_once(const velmo::TrayIcon& tray, velmo::platform::TrayMouseEvent event) {
  velmo::platform::TrayMouseEvent owned = std::move(event);
  on_tray_icon_event(tray, std::move(owned));
}

}  // namespace orvanel
