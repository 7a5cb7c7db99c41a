#include "src/lib/menu_events.h"

#include "src/lib/main_window.h"

namespace orvanel {

void on_menu_event(const velmo::AppHandle& app, std::string item_id) {
  if (item_id == "show") {
    raise_main_window(app);
  } else if (item_id == "quit") {
    app.exit(0);
  }
}

}  // namespace orvanel
