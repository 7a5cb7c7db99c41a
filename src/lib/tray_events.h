#pragma once

#include "velmo/core/tray.h"

namespace orvanel {

// A left-button release over the icon raises the window "main"; every other event is ignored.
void on_tray_icon_event(const velmo::TrayIcon& tray, velmo::platform::TrayMouseEvent event);

// The same, for a caller that gives the handler up with the call.
void on_tray_icon_event_once(const velmo::TrayIcon& tray, velmo::platform::TrayMouseEvent event);

}  // namespace orvanel
