#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "velmo/core/handles.h"
#include "velmo/core/menu.h"

namespace velmo {

namespace detail {
struct TrayRecord;
}

class TrayIcon;

// Called on the loop thread for the mouse events of the tray icon it was registered under.
using TrayIconEventHandler = std::function<void(const TrayIcon&, platform::TrayMouseEvent)>;

inline constexpr std::string_view tray_removal_failure_line = "Error removing system tray icon\n";

// A handle to a tray icon of the application. The icon itself stays until the exit clean-up.
class TrayIcon {
 public:
  TrayIcon(AppHandle app, std::shared_ptr<detail::TrayRecord> record)
      : app_(std::move(app)), record_(std::move(record)) {}

  const AppHandle& app() const { return app_; }
  const std::string& id() const;

  // Any thread; waits for the loop thread. Runs `change` on the native icon; "tray icon error:
  // ..." when it refuses, or when the icon was removed meanwhile.
  Result<void> update(const std::function<Result<void>(platform::TrayIcon&)>& change) const;

 private:
  AppHandle app_;
  std::shared_ptr<detail::TrayRecord> record_;
};

// Settings of a tray icon before it exists; build() makes it on the loop thread.
class TrayIconBuilder {
 public:
  // No image, no tooltip, no menu; the menu opens on either click. Without an id of its own,
  // build() gives it "tray-<n>", counted in the application it is built in.
  TrayIconBuilder();

  TrayIconBuilder& id(std::string id);
  // Refused ("tray icon error: ...") unless the byte count is width × height × 4; the builder
  // then holds no image.
  Result<void> icon(platform::RgbaImage image);
  TrayIconBuilder& tooltip(std::string tooltip);
  TrayIconBuilder& menu(const Menu& menu);
  TrayIconBuilder& native_menu(std::shared_ptr<platform::Menu> menu);
  TrayIconBuilder& title(std::string title);
  TrayIconBuilder& visible(bool visible);
  TrayIconBuilder& menu_on_left_click(bool enabled);
  TrayIconBuilder& on_menu_event(MenuEventHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);

  const platform::TrayIconOptions& options() const { return options_; }

  // Any thread; waits for the loop thread. On success the menu handler joins the application's
  // list, the tray handler is entered under the id (replacing one there), and the icon is held
  // by the application's resources and named in its list of tray icons.
  Result<TrayIcon> build(const AppHandle& app) &&;

 private:
  platform::TrayIconOptions options_;
  MenuEventHandler menu_handler_;
  TrayIconEventHandler tray_handler_;
  bool id_given_ = false;
};

// The tray icon registered under `id`, if any. Any thread.
std::optional<TrayIcon> find_tray_icon(const AppHandle& app, std::string_view id);

// Any thread; waits for the loop thread. Takes the icon off the tray host ahead of the exit
// clean-up and forgets it with its tray handler; false when no icon is registered under `id`.
bool remove_tray_icon(const AppHandle& app, std::string_view id);

}  // namespace velmo
