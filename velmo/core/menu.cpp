#include "velmo/core/menu.h"

#include "velmo/core/app_core.h"
#include "velmo/core/menu_records.h"

namespace velmo {

Result<MenuItem> MenuItem::create(const AppHandle& app, std::string id, std::string text) {
  auto made = run_on_loop<detail::MenuItemRecord>(
      app,
      [app, id = std::move(id),
       text = std::move(text)]() mutable -> Result<detail::MenuItemRecord> {
        platform::MenuItemSpec native{.kind = platform::MenuItemSpec::Kind::normal,
                                      .id = id,
                                      .text = std::move(text),
                                      .enabled = true};
        return detail::MenuItemRecord{std::move(id), std::move(native), app};
      });
  if (!made) return std::unexpected(made.error());
  return MenuItem(std::make_shared<detail::MenuItemRecord>(std::move(*made)));
}

const std::string& MenuItem::id() const {
  return record_->id;
}
const std::string& MenuItem::text() const {
  return record_->native.text;
}

Result<Menu> Menu::create(const AppHandle& app) {
  auto made = run_on_loop<std::shared_ptr<detail::MenuRecord>>(
      app, [app]() -> Result<std::shared_ptr<detail::MenuRecord>> {
        std::weak_ptr<detail::AppCore> weak = app.core();
        platform::MenuCallbacks callbacks{.on_item_activated = [weak](std::string item_id) {
          if (auto core = weak.lock()) core->queue_menu_event(std::move(item_id));
        }};
        auto native = app.core()->backend().create_menu({}, std::move(callbacks));
        if (!native) return fail(ErrorKind::menu, "menu error: " + native.error().message);
        return std::make_shared<detail::MenuRecord>(app.generated_id("menu-"), std::move(*native),
                                                    app);
      });
  if (!made) return std::unexpected(made.error());
  return Menu(std::move(*made));
}

const std::string& Menu::id() const {
  return record_->id;
}

Result<void> Menu::append(const MenuItem& item) const {
  return run_on_loop<void>(record_->app,
                           [menu = record_, entry = item.record()->native]() -> Result<void> {
                             menu->entries.push_back(entry);
                             if (auto set = menu->native->set_items(menu->entries); !set) {
                               menu->entries.pop_back();
                               return fail(ErrorKind::menu, "menu error: " + set.error().message);
                             }
                             return {};
                           });
}

}  // namespace velmo
