#include "velmo/plugins/autostart/platform_startup_list.h"

#include "velmo/plugins/autostart/linux/xdg_startup_list.h"

namespace velmo::plugins::autostart {

std::unique_ptr<StartupList> make_platform_startup_list(std::string icon) {
  return std::make_unique<xdg::XdgStartupList>(xdg::autostart_folders_from_environment(),
                                               std::move(icon));
}

}  // namespace velmo::plugins::autostart
