#include "velmo/plugins/autostart/linux/autostart_folders.h"

#include <gtest/gtest.h>

#include "tests/unit/single_instance/environment_variable.h"

namespace velmo::plugins::autostart::xdg {
namespace {

using single_instance::testing_support::EnvironmentVariable;

TEST(AutostartFolders, FollowTheXdgBaseDirectoryRules) {
  struct Row {
    const char* config_dirs;
    const char* config_home;
    const char* home;
    const char* machine;
    std::optional<const char*> user;
  };
  const Row rows[] = {
      {nullptr, nullptr, "/home/u", "/etc/xdg/autostart", "/home/u/.config/autostart"},
      {"", "", "/home/u", "/etc/xdg/autostart", "/home/u/.config/autostart"},
      {"/opt/xdg:/etc/xdg", "/cfg", "/home/u", "/opt/xdg/autostart", "/cfg/autostart"},
      {"relative:/second", "relative", "/home/u", "/second/autostart", "/home/u/.config/autostart"},
      {"relative", nullptr, "relative", "/etc/xdg/autostart", std::nullopt},
      {nullptr, nullptr, nullptr, "/etc/xdg/autostart", std::nullopt},
  };
  for (const auto& row : rows) {
    EnvironmentVariable dirs("XDG_CONFIG_DIRS", row.config_dirs);
    EnvironmentVariable config("XDG_CONFIG_HOME", row.config_home);
    EnvironmentVariable home("HOME", row.home);
    const AutostartFolders folders = autostart_folders_from_environment();
    const std::string label = std::string(row.config_dirs ? row.config_dirs : "(unset)") + " " +
                              (row.config_home ? row.config_home : "(unset)");
    EXPECT_EQ(folders.machine, std::filesystem::path(row.machine)) << label;
    if (row.user) {
      EXPECT_EQ(folders.user, std::filesystem::path(*row.user)) << label;
    } else {
      EXPECT_FALSE(folders.user) << label;
    }
  }
}

}  // namespace
}  // namespace velmo::plugins::autostart::xdg
