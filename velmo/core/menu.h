#pragma once

#include <functional>
#include <memory>
#include <string>

#include "velmo/core/handles.h"

namespace velmo {

namespace detail {
struct MenuItemRecord;
struct MenuRecord;
}  // namespace detail

// Called on the loop thread for every item chosen in any menu of the application, with the
// application and the chosen item's id.
using MenuEventHandler = std::function<void(const AppHandle&, std::string item_id)>;

// A shared handle to one normal menu item. Safe to pass between threads.
class MenuItem {
 public:
  // Any thread; waits for the loop thread. Enabled, with no accelerator.
  static Result<MenuItem> create(const AppHandle& app, std::string id, std::string text);

  const std::string& id() const;
  const std::string& text() const;

  const std::shared_ptr<detail::MenuItemRecord>& record() const { return record_; }

 private:
  explicit MenuItem(std::shared_ptr<detail::MenuItemRecord> record) : record_(std::move(record)) {}
  std::shared_ptr<detail::MenuItemRecord> record_;
};

// A shared handle to a menu. The native menu is released on the loop thread once the last
// handle (and every tray icon showing it) lets go.
class Menu {
 public:
  // Any thread; waits for the loop thread. Empty, with an id of the framework's choosing.
  static Result<Menu> create(const AppHandle& app);

  const std::string& id() const;
  // Any thread; waits for the loop thread. Adds `item` at the end; "menu error: ..." when the
  // menu facility refuses it.
  Result<void> append(const MenuItem& item) const;

  const std::shared_ptr<detail::MenuRecord>& record() const { return record_; }

 private:
  explicit Menu(std::shared_ptr<detail::MenuRecord> record) : record_(std::move(record)) {}
  std::shared_ptr<detail::MenuRecord> record_;
};

}  // namespace velmo
