#pragma once

// Displays and the pointer as GDK reports them, in physical pixels. Inline, so that whatever
// builds the window code alone gets these with it.

#include <algorithm>
#include <optional>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

namespace detail {

inline PhysicalPosition scaled_position(const GdkRectangle& area, int scale) {
  return {area.x * scale, area.y * scale};
}

inline PhysicalSize scaled_size(const GdkRectangle& area, int scale) {
  return {static_cast<std::uint32_t>(std::max(0, area.width * scale)),
          static_cast<std::uint32_t>(std::max(0, area.height * scale))};
}

}  // namespace detail

// GDK measures in application pixels; these scale to physical ones by the monitor's factor.
inline MonitorInfo monitor_info(GdkMonitor* monitor) {
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle geometry{};
  GdkRectangle work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  MonitorInfo info;
  // GTK 3 offers no connector name; the model is the nearest the system gives.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.position = detail::scaled_position(geometry, scale);
  info.size = detail::scaled_size(geometry, scale);
  info.work_area_position = detail::scaled_position(work_area, scale);
  info.work_area_size = detail::scaled_size(work_area, scale);
  info.scale_factor = scale;
  info.primary = gdk_monitor_is_primary(monitor) != FALSE;
  return info;
}

inline std::vector<MonitorInfo> display_monitors() {
  std::vector<MonitorInfo> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
      monitors.push_back(monitor_info(monitor));
    }
  }
  return monitors;
}

inline std::optional<PhysicalPosition> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  const int scale = monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  return PhysicalPosition{x * scale, y * scale};
}

}  // namespace velmo::platform::gtk
