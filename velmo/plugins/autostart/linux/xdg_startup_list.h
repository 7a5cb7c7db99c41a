#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "velmo/plugins/autostart/linux/autostart_folders.h"
#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart::xdg {

// The XDG autostart folders as start-up lists: one desktop entry "<name>.desktop" per program.
// The entry is both start value and approval: Hidden=true or X-GNOME-Autostart-enabled=false
// withhold the start, and registering writes an entry that does neither.
class XdgStartupList final : public StartupList {
 public:
  XdgStartupList(AutostartFolders folders, std::string icon)
      : folders_(std::move(folders)), icon_(std::move(icon)) {}

  ListResult<void> register_entry(Root root, const Entry& entry) override;
  ListResult<void> remove_entry(Root root, std::string_view name) override;
  ListResult<bool> start_value_present(Root root, std::string_view name) override;
  ListResult<bool> approved(Root root, std::string_view name) override;

 private:
  ListResult<std::filesystem::path> folder(Root root) const;
  ListResult<std::filesystem::path> entry_path(Root root, std::string_view name) const;

  AutostartFolders folders_;
  std::string icon_;
};

}  // namespace velmo::plugins::autostart::xdg
