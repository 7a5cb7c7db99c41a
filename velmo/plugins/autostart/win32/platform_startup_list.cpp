#include "velmo/plugins/autostart/platform_startup_list.h"

#include "velmo/plugins/autostart/registry/registry_startup_list.h"
#include "velmo/plugins/autostart/win32/system_registry.h"

namespace velmo::plugins::autostart {

// The Run keys show no icon.
std::unique_ptr<StartupList> make_platform_startup_list(std::string) {
  return std::make_unique<registry::RegistryStartupList>(std::make_shared<win32::SystemRegistry>());
}

}  // namespace velmo::plugins::autostart
