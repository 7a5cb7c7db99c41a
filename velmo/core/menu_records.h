#pragma once

// Inner records behind MenuItem and Menu. Internal to velmo/core.

#include <memory>
#include <string>
#include <vector>

#include "velmo/core/loop_task.h"
#include "velmo/platform/backend.h"

namespace velmo::detail {

struct MenuItemRecord {
  std::string id;
  platform::MenuItemSpec native;
  AppHandle app;
};

struct MenuRecord {
  MenuRecord(std::string id, std::shared_ptr<platform::Menu> native, AppHandle app)
      : id(std::move(id)), native(std::move(native)), app(std::move(app)) {}
  MenuRecord(const MenuRecord&) = delete;
  MenuRecord& operator=(const MenuRecord&) = delete;
  ~MenuRecord() { release_on_loop(app.core(), std::move(native)); }

  std::string id;
  std::shared_ptr<platform::Menu> native;
  AppHandle app;
  // Loop thread only: the entries as the native menu last accepted them.
  std::vector<platform::MenuItemSpec> entries;
};

}  // namespace velmo::detail
