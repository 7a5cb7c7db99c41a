#include "src/lib/setup_shell.h"

#include "src/lib/launch_flags.h"
#include "src/lib/main_window.h"
#include "src/lib/menu_events.h"
#include "src/lib/tray_events.h"
#include "velmo/core/tray.h"
#include "velmo/diag/fatal.h"
#include "velmo/platform/process_arguments.h"

namespace orvanel {

velmo::Result<velmo::MenuItem> create_menu_item(const velmo::AppHandle& app, std::string id,
                                                std::string text) {
  return velmo::MenuItem::create(app, std::move(id), std::move(text));
}

velmo::Result<void> setup_shell(velmo::App& app) {
  const auto arguments = velmo::platform::process_arguments();
  return setup_shell_with_arguments(app, arguments);
}

velmo::Result<void> setup_shell_with_arguments(velmo::App& app,
                                               std::span<const std::string> arguments) {
  const velmo::AppHandle& handle = app.handle();
  // Declared in this order so every way out releases the menu, then "quit", then "show".
  auto show = create_menu_item(handle, "show", "显示主窗口");
  if (!show) return std::unexpected(show.error());
  auto quit = create_menu_item(handle, "quit", "退出");
  if (!quit) return std::unexpected(quit.error());
  auto menu = velmo::Menu::create(handle);
  if (!menu) return std::unexpected(menu.error());
  if (auto added = menu->append(*show); !added) return std::unexpected(added.error());
  if (auto added = menu->append(*quit); !added) return std::unexpected(added.error());

  velmo::TrayIconBuilder tray;
  tray.id("main-tray");
  const auto& icon = app.context().default_window_icon;
  if (!icon) velmo::fatal("the default window icon is missing");
  // A refused image leaves the icon without one; the tray works all the same.
  (void)tray.icon(*icon);
  tray.tooltip("Orvanel")
      .menu(*menu)
      .menu_on_left_click(false)
      .on_menu_event(on_menu_event)
      .on_tray_icon_event(on_tray_icon_event);
  if (auto built = std::move(tray).build(handle); !built) return std::unexpected(built.error());

  if (wants_minimized_start(arguments)) {
    if (auto main = get_main_window(handle)) (void)main->window.hide();
  }
  return {};
}

}  // namespace orvanel
