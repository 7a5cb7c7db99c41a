#include "velmo/core/app_core.h"

namespace velmo::detail {

void AppCore::queue_menu_event(std::string item_id) {
  // Dropped without a word once the loop can no longer take it.
  (void)post([weak = weak_from_this(), item_id = std::move(item_id)] {
    if (auto core = weak.lock()) core->deliver_menu_event(item_id);
  });
}

void AppCore::deliver_menu_event(const std::string& item_id) {
  const AppHandle app = handle();
  for (const auto& handler : menu_tray_.menu_handlers()) (*handler)(app, item_id);
  notify(run_events::MenuEvent{item_id});
}

}  // namespace velmo::detail
