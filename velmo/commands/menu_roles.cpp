#include "velmo/commands/menu_roles.h"

#include <array>
#include <utility>

#include "velmo/core/app_core.h"

namespace velmo::commands::menu_detail {
namespace {

using platform::EditingCommand;

struct EditingRole {
  std::string_view role;
  EditingCommand command;
};
constexpr std::array<EditingRole, 6> editing_roles{{
    {"Copy", EditingCommand::copy},
    {"Cut", EditingCommand::cut},
    {"Paste", EditingCommand::paste},
    {"SelectAll", EditingCommand::select_all},
    {"Undo", EditingCommand::undo},
    {"Redo", EditingCommand::redo},
}};

std::optional<WindowHandle> window_labelled(const AppHandle& app, std::string_view label) {
  for (auto& window : app.windows()) {
    if (window.label() == label) return window;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WindowHandle> role_window(const AppHandle& app, const Item& root) {
  bool app_menu = false;
  std::string owner;
  {
    auto index = menu_index(app);
    std::lock_guard lock(index->mutex);
    for (const auto& [label, weak] : index->menus.window_menus) {
      if (weak.lock().get() == &root) owner = label;
    }
    app_menu = index->menus.app_menu.lock().get() == &root;
  }
  if (!owner.empty()) return window_labelled(app, owner);
  if (app_menu) {
    for (auto& window : app.windows()) {
      platform::Window* native = app.native_window(window);
      if (native != nullptr && native->is_foreground()) return window;
    }
  }
  return window_labelled(app, "main");
}

platform::AboutInfo about_info(const AppHandle& app, const AboutMetadata& about) {
  platform::AboutInfo info;
  info.name = about.name.empty() ? app.context().product_name.value_or(app.context().package_name)
                                 : about.name;
  info.version = about.version;
  info.authors = about.authors.value_or(std::vector<std::string>{});
  info.copyright = about.copyright;
  info.icon = app.context().default_window_icon;
  return info;
}

void run_role(const AppHandle& app, const Item& root, const Item& item) {
  if (item.role == "Quit") {
    app.exit(0);
    return;
  }
  if (item.role == "ShowAll") {
    for (const auto& window : app.windows()) (void)window.show();
    return;
  }
  // Hiding the other programs' windows is no desktop's business on Linux: the item stays inert.
  if (item.role == "HideOthers") return;
  auto window = role_window(app, root);
  platform::Window* native = window ? app.native_window(*window) : nullptr;
  if (item.role == "About") {
    if (item.about) (void)app.core()->backend().show_about(about_info(app, *item.about), native);
    return;
  }
  if (!window || native == nullptr) return;
  if (auto editing = std::ranges::find(editing_roles, item.role, &EditingRole::role);
      editing != editing_roles.end()) {
    if (auto* view = app.core()->native_webview(window->id())) {
      (void)view->execute_editing_command(editing->command);
    }
  } else if (item.role == "Hide") {
    (void)window->hide();
  } else if (item.role == "Maximize") {
    (void)native->toggle_maximize();
  } else if (item.role == "Minimize") {
    (void)native->minimize();
  } else if (item.role == "Fullscreen") {
    (void)native->set_fullscreen(!native->is_fullscreen());
  } else if (item.role == "CloseWindow") {
    // Later, not inside the menu's own activation: the window may go, and its bar with it.
    std::weak_ptr<detail::AppCore> weak = app.core();
    (void)app.post([weak, id = window->id()] {
      if (auto core = weak.lock()) core->request_close(id);
    });
  }
}

}  // namespace velmo::commands::menu_detail
