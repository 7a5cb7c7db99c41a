#pragma once

#include <memory>
#include <optional>
#include <string>

#include "velmo/plugins/autostart/registry/registry.h"
#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart::registry {

// The start-up lists of Windows: the Run keys of HKEY_LOCAL_MACHINE (machine-wide) and
// HKEY_CURRENT_USER (per-user), with the approvals Explorer keeps beside them.
class RegistryStartupList final : public StartupList {
 public:
  explicit RegistryStartupList(std::shared_ptr<Registry> registry)
      : registry_(std::move(registry)) {}

  ListResult<void> register_entry(Root root, const Entry& entry) override;
  ListResult<void> remove_entry(Root root, std::string_view name) override;
  ListResult<bool> start_value_present(Root root, std::string_view name) override;
  ListResult<bool> approved(Root root, std::string_view name) override;

 private:
  std::unexpected<ListError> failure(Win32Error error) const;
  // The value `name` in the key `path` under `root`; nothing when the key or the value is missing.
  ListResult<std::optional<Value>> read_value(Root root, const std::u16string& path,
                                              std::string_view name);
  std::shared_ptr<Registry> registry_;
};

}  // namespace velmo::plugins::autostart::registry
