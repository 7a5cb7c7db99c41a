#pragma once

#include <windows.h>

#include "velmo/plugins/autostart/registry/registry.h"

namespace velmo::plugins::autostart::win32 {

// The keys the two hives stand for. The system's own by default; a test gives keys of its
// own, so that it can make the machine-wide one refuse access without touching the real lists.
struct RegistryRoots {
  HKEY local_machine = HKEY_LOCAL_MACHINE;
  HKEY current_user = HKEY_CURRENT_USER;
};

// The registry interface over the real registry calls. The roots must outlive it.
class SystemRegistry final : public registry::Registry {
 public:
  explicit SystemRegistry(RegistryRoots roots = {}) : roots_(roots) {}

  std::expected<std::unique_ptr<registry::Key>, registry::Win32Error> create_key(
      registry::Hive hive, const std::u16string& path, registry::AccessMask access) override;
  std::expected<std::unique_ptr<registry::Key>, registry::Win32Error> open_key(
      registry::Hive hive, const std::u16string& path, registry::AccessMask access) override;
  std::expected<std::string, registry::Win32Error> system_message(std::int32_t number) override;

 private:
  HKEY root(registry::Hive hive) const;
  RegistryRoots roots_;
};

}  // namespace velmo::plugins::autostart::win32
