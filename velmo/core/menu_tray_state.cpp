/*
 * Keeps the menu handlers, tray handlers and tray icon records behind two mutexes, one for the
 * handlers and one for the icons. Readers get copies of shared pointers, so a handler or record in
 * use stays alive after it is replaced or erased here. No method takes both mutexes, so there is
 * no lock order to keep.
 */
#include "velmo/core/menu_tray_state.h"

#include <utility>

namespace velmo::detail {

void MenuTrayState::add_menu_handler(MenuEventHandler handler) {
  auto shared = std::make_shared<const MenuEventHandler>(std::move(handler));
  std::lock_guard lock(handlers_mutex_);
  menu_handlers_.push_back(std::move(shared));
}

MenuTrayState::MenuHandlers MenuTrayState::menu_handlers() const {
  std::lock_guard lock(handlers_mutex_);
  return menu_handlers_;
}

void MenuTrayState::set_tray_handler(const std::string& id, TrayIconEventHandler handler) {
  auto shared = std::make_shared<const TrayIconEventHandler>(std::move(handler));
  // Declared before the lock, so it is destroyed after the mutex is released: the old handler's
  // captures may run destructors that call back into this class, and std::mutex is not recursive.
  std::shared_ptr<const TrayIconEventHandler> replaced;
  std::lock_guard lock(handlers_mutex_);
  auto& slot = tray_handlers_[id];
  // The old one may be running right now; its captures go with its last snapshot.
  replaced = std::exchange(slot, std::move(shared));
}

std::shared_ptr<const TrayIconEventHandler> MenuTrayState::tray_handler(std::string_view id) const {
  std::lock_guard lock(handlers_mutex_);
  auto found = tray_handlers_.find(id);
  return found == tray_handlers_.end() ? nullptr : found->second;
}

void MenuTrayState::erase_tray_handler(std::string_view id) {
  std::shared_ptr<const TrayIconEventHandler> erased;
  std::lock_guard lock(handlers_mutex_);
  if (auto found = tray_handlers_.find(id); found != tray_handlers_.end()) {
    erased = std::move(found->second);
    tray_handlers_.erase(found);
  }
}

void MenuTrayState::add_tray_icon(std::shared_ptr<TrayRecord> record) {
  std::lock_guard lock(tray_icons_mutex_);
  const std::string id = record->id;
  tray_icons_.insert_or_assign(id, std::move(record));
}

std::shared_ptr<TrayRecord> MenuTrayState::find_tray_icon(std::string_view id) const {
  std::lock_guard lock(tray_icons_mutex_);
  auto found = tray_icons_.find(id);
  return found == tray_icons_.end() ? nullptr : found->second;
}

std::shared_ptr<TrayRecord> MenuTrayState::take_tray_icon(std::string_view id) {
  std::lock_guard lock(tray_icons_mutex_);
  auto found = tray_icons_.find(id);
  if (found == tray_icons_.end()) return nullptr;
  auto record = std::move(found->second);
  tray_icons_.erase(found);
  return record;
}

// Swaps the map out under the lock, so records whose last owner was the map are destroyed after
// the mutex is released.
void MenuTrayState::forget_tray_icons() {
  std::map<std::string, std::shared_ptr<TrayRecord>, std::less<>> forgotten;
  {
    std::lock_guard lock(tray_icons_mutex_);
    forgotten.swap(tray_icons_);
  }
}

}  // namespace velmo::detail
