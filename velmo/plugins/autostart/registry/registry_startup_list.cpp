#include "velmo/plugins/autostart/registry/registry_startup_list.h"

#include "velmo/plugins/autostart/registry/registry_values.h"

namespace velmo::plugins::autostart::registry {
namespace {

Hive hive_of(Root root) {
  return root == Root::machine ? Hive::local_machine : Hive::current_user;
}

const std::u16string& start_path() {
  static const std::u16string path(start_key);
  return path;
}

const std::u16string& approval_path() {
  static const std::u16string path(approval_key);
  return path;
}

}  // namespace

std::unexpected<ListError> RegistryStartupList::failure(Win32Error error) const {
  return std::unexpected(registry_error(*registry_, error));
}

ListResult<void> RegistryStartupList::register_entry(Root root, const Entry& entry) {
  const std::u16string name = to_utf16(entry.name);
  {
    auto key = registry_->create_key(hive_of(root), start_path(),
                                     key_read | key_set_value | key_create_sub_key);
    if (!key) return failure(key.error());
    const auto data = start_value_data(entry);
    if (Win32Error error = (*key)->set_value(name, ValueType::sz, data)) return failure(error);
  }
  // Explorer makes the approval key once the user has seen the start-up settings; without it
  // there is nothing to approve.
  auto key = registry_->open_key(hive_of(root), approval_path(), key_write);
  if (!key) {
    if (key.error() == error_file_not_found) return {};
    return failure(key.error());
  }
  if (Win32Error error = (*key)->set_value(name, ValueType::binary, approved_value)) {
    return failure(error);
  }
  return {};
}

ListResult<void> RegistryStartupList::remove_entry(Root root, std::string_view name) {
  auto key = registry_->open_key(hive_of(root), start_path(), key_write);
  if (!key) {
    if (key.error() == error_file_not_found) return {};
    return failure(key.error());
  }
  const Win32Error error = (*key)->delete_value(to_utf16(name));
  if (error != 0 && error != error_file_not_found) return failure(error);
  return {};
}

ListResult<std::optional<Value>> RegistryStartupList::read_value(Root root,
                                                                 const std::u16string& path,
                                                                 std::string_view name) {
  auto key = registry_->open_key(hive_of(root), path, key_read);
  if (!key) {
    if (key.error() == error_file_not_found) return std::nullopt;
    return failure(key.error());
  }
  auto value = (*key)->query_value(to_utf16(name));
  if (!value) {
    if (value.error() == error_file_not_found) return std::nullopt;
    return failure(value.error());
  }
  return std::move(*value);
}

ListResult<bool> RegistryStartupList::start_value_present(Root root, std::string_view name) {
  auto value = read_value(root, start_path(), name);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return false;
  const Value& found = **value;
  if (found.type != ValueType::sz && found.type != ValueType::expand_sz) {
    return failure(error_invalid_data);
  }
  if (!is_valid_utf16le(found.data)) return failure(error_no_unicode_translation);
  return true;
}

ListResult<bool> RegistryStartupList::approved(Root root, std::string_view name) {
  auto value = read_value(root, approval_path(), name);
  if (!value) return std::unexpected(std::move(value.error()));
  return !*value || !approval_withheld((*value)->data);
}

}  // namespace velmo::plugins::autostart::registry
