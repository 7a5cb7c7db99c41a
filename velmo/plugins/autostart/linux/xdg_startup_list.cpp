#include "velmo/plugins/autostart/linux/xdg_startup_list.h"

#include "velmo/plugins/autostart/linux/desktop_entry.h"
#include "velmo/plugins/autostart/linux/entry_files.h"

namespace velmo::plugins::autostart::xdg {

ListResult<std::filesystem::path> XdgStartupList::folder(Root root) const {
  const auto& found = root == Root::machine ? folders_.machine : folders_.user;
  if (found) return *found;
  return std::unexpected(ListError{
      .access_denied = false,
      .text = "the per-user autostart folder is unknown: neither XDG_CONFIG_HOME nor HOME is "
              "an absolute path"});
}

ListResult<std::filesystem::path> XdgStartupList::entry_path(Root root,
                                                             std::string_view name) const {
  auto base = folder(root);
  if (!base) return base;
  auto file = entry_file_name(name);
  if (!file) return std::unexpected(file.error());
  return *base / *file;
}

ListResult<void> XdgStartupList::register_entry(Root root, const Entry& entry) {
  // Checked before anything is touched: an entry that cannot be written is never written.
  auto text = desktop_entry_text(entry, icon_);
  if (!text) return std::unexpected(text.error());
  auto base = folder(root);
  if (!base) return std::unexpected(base.error());
  return replace_file(*base, *entry_file_name(entry.name), *text);
}

ListResult<void> XdgStartupList::remove_entry(Root root, std::string_view name) {
  auto path = entry_path(root, name);
  if (!path) return std::unexpected(path.error());
  return remove_file(*path);
}

ListResult<bool> XdgStartupList::start_value_present(Root root, std::string_view name) {
  auto path = entry_path(root, name);
  if (!path) return std::unexpected(path.error());
  auto content = read_entry_file(*path);
  if (!content) return std::unexpected(content.error());
  return content->has_value();
}

ListResult<bool> XdgStartupList::approved(Root root, std::string_view name) {
  auto path = entry_path(root, name);
  if (!path) return std::unexpected(path.error());
  auto content = read_entry_file(*path);
  if (!content) return std::unexpected(content.error());
  return !*content || !entry_withholds_start(**content);
}

}  // namespace velmo::plugins::autostart::xdg
