/*
 * Models menus and tray icons as plain data that setters change and the user_ methods act on. Both
 * write their lifetimes to the shared log, and tray icons also note when they join or leave the
 * host. Menus enter themselves in the log's list of live menus, icons in the backend's list, and
 * both leave it on destruction, so the backend must outlive its icons.
 */
#include <algorithm>
#include <string>

#include "velmo/platform/headless/headless_backend.h"

namespace velmo::platform::headless {
namespace {

// Goes depth first, an item before its children and before its next sibling, so of duplicate ids
// the first in that order wins. A separator is not matched even if it has the id.
MenuItemSpec* find_in(std::vector<MenuItemSpec>& items, std::string_view id) {
  for (auto& item : items) {
    if (item.kind != MenuItemSpec::Kind::separator && item.id == id) return &item;
    if (auto* found = find_in(item.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

HeadlessMenu::HeadlessMenu(std::shared_ptr<HeadlessLog> log, std::span<const MenuItemSpec> items,
                           MenuCallbacks callbacks)
    : log_(std::move(log)), items_(items.begin(), items.end()), callbacks_(std::move(callbacks)) {
  std::lock_guard lock(log_->mutex);
  log_->menus.push_back(this);
  // The number is the count of live menus with this one included, not of menus ever made: the
  // first is "menu 1".
  name_ = "menu " + std::to_string(log_->menus.size());
}

HeadlessMenu::~HeadlessMenu() {
  {
    // The inner scope ends the lock before add() takes the same mutex; holding it across the call
    // would deadlock.
    std::lock_guard lock(log_->mutex);
    std::erase(log_->menus, this);
  }
  log_->add(name_ + " destroyed");
}

MenuItemSpec* HeadlessMenu::find(std::string_view item_id) {
  return find_in(items_, item_id);
}

Result<void> HeadlessMenu::set_items(std::span<const MenuItemSpec> items) {
  {
    std::lock_guard lock(log_->mutex);
    // With a refusal set to 2, the first call lowers it to 1 and passes, the second reaches 0 and
    // fails, and later calls skip the countdown. The count is shared by all menus on this log. A
    // refused call leaves the items as they were.
    if (log_->menu_change_refusal_in > 0 && --log_->menu_change_refusal_in == 0) {
      return fail(ErrorKind::menu, log_->menu_change_refusal);
    }
  }
  items_.assign(items.begin(), items.end());
  return {};
}

Result<void> HeadlessMenu::set_enabled(std::string_view item_id, bool enabled) {
  auto* item = find(item_id);
  if (item == nullptr) return fail(ErrorKind::menu, "no menu item " + std::string(item_id));
  item->enabled = enabled;
  return {};
}

Result<void> HeadlessMenu::set_checked(std::string_view item_id, bool checked) {
  auto* item = find(item_id);
  // An item of another kind is refused even when its id matches.
  if (item == nullptr || item->kind != MenuItemSpec::Kind::check) {
    return fail(ErrorKind::menu, "no check item " + std::string(item_id));
  }
  item->checked = checked;
  return {};
}

Result<void> HeadlessMenu::set_text(std::string_view item_id, std::string_view text) {
  auto* item = find(item_id);
  if (item == nullptr) return fail(ErrorKind::menu, "no menu item " + std::string(item_id));
  item->text.assign(text);
  return {};
}

Result<void> HeadlessMenu::popup(Window&, LogicalPosition) {
  ++popups_;
  return {};
}

Result<void> HeadlessMenu::user_chooses(std::string_view item_id) {
  auto* item = find(item_id);
  if (item == nullptr || !item->enabled || item->kind == MenuItemSpec::Kind::submenu) {
    return fail(ErrorKind::menu, "no enabled item " + std::string(item_id));
  }
  // Toggled before the callback, which thus sees the new state. The item is not used after the
  // callback, since that may call set_items() and invalidate the pointer.
  if (item->kind == MenuItemSpec::Kind::check) item->checked = !item->checked;
  if (callbacks_.on_item_activated) callbacks_.on_item_activated(std::string(item_id));
  return {};
}

HeadlessTrayIcon::HeadlessTrayIcon(HeadlessBackend& backend, TrayIconOptions options,
                                   TrayIconCallbacks callbacks)
    : backend_(backend),
      log_(backend.log_),
      options_(std::move(options)),
      callbacks_(std::move(callbacks)) {
  // Registered by address, in creation order, which lets the backend's lookup prefer the newest
  // icon.
  backend_.tray_icons_.push_back(this);
  log_->add("tray icon " + options_.id + " created");
}

HeadlessTrayIcon::~HeadlessTrayIcon() {
  std::erase(backend_.tray_icons_, this);
  log_->add("tray icon " + options_.id + " destroyed");
}

Result<void> HeadlessTrayIcon::set_icon(std::optional<RgbaImage> icon) {
  options_.icon = std::move(icon);
  return {};
}

Result<void> HeadlessTrayIcon::set_tooltip(std::string_view tooltip) {
  options_.tooltip.assign(tooltip);
  return {};
}

Result<void> HeadlessTrayIcon::set_title(std::string_view title) {
  options_.title.assign(title);
  return {};
}

Result<void> HeadlessTrayIcon::set_menu(std::shared_ptr<Menu> menu) {
  options_.menu = std::move(menu);
  return {};
}

Result<void> HeadlessTrayIcon::set_visible(bool visible) {
  options_.visible = visible;
  return {};
}

Result<void> HeadlessTrayIcon::set_menu_on_left_click(bool enabled) {
  options_.menu_on_left_click = enabled;
  return {};
}

Result<void> HeadlessTrayIcon::add_to_host() {
  in_host_ = true;
  log_->add("tray icon " + options_.id + " added to the host");
  return {};
}

Result<void> HeadlessTrayIcon::remove_from_host() {
  // A refusal is used up by one call and leaves in_host_ and the log unchanged, so a second
  // attempt succeeds.
  if (refuse_removal_) {
    refuse_removal_ = false;
    return fail(ErrorKind::tray, "the tray host refused the removal");
  }
  in_host_ = false;
  log_->add("tray icon " + options_.id + " removed from the host");
  return {};
}

void HeadlessTrayIcon::user_mouse(TrayMouseEvent event) {
  // Whatever id the test put in is replaced by the icon's own.
  event.id = options_.id;
  const bool release = event.kind == TrayMouseEvent::Kind::click && event.state == ButtonState::up;
  // Decided before the callback because the event is moved into it. A menu or flag changed by the
  // callback therefore counts from the next event on. A left release opens nothing unless
  // menu_on_left_click is set, and a press or double click never does.
  const bool opens_menu = release && options_.menu &&
                          ((event.button == MouseButton::left && options_.menu_on_left_click) ||
                           (event.button == MouseButton::right && options_.menu_on_right_click));
  if (callbacks_.on_mouse_event) callbacks_.on_mouse_event(std::move(event));
  if (opens_menu) ++menu_openings_;
}

void HeadlessTrayIcon::host_restarts() {
  // Cleared before the callback, so that an add_to_host() made inside it is not undone. Without
  // such a call the icon stays out of the host.
  in_host_ = false;
  if (callbacks_.on_host_restarted) callbacks_.on_host_restarted();
}

}  // namespace velmo::platform::headless
