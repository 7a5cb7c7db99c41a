#include "velmo/core/app_core.h"

namespace velmo::detail {

void AppCore::queue_tray_event(platform::TrayMouseEvent event) {
  (void)post([weak = weak_from_this(), event = std::move(event)] {
    if (auto core = weak.lock()) core->deliver_tray_event(event);
  });
}

void AppCore::deliver_tray_event(const platform::TrayMouseEvent& event) {
  if (auto handler = menu_tray_.tray_handler(event.id)) {
    // Only while the icon is still registered: after the exit clean-up forgot it, nothing.
    if (auto icon = find_tray_icon(handle(), event.id)) (*handler)(*icon, event);
  }
  notify(run_events::TrayIconEvent{event});
}

void AppCore::forget_tray_icons() {
  menu_tray_.forget_tray_icons();
}

}  // namespace velmo::detail
