#include "velmo/platform/linux/xdg_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "velmo/platform/system_folders.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

// Each test case runs in its own process, so changing the environment stays here.
TEST(XdgFolders, ReadTheEnvironmentAndIgnoreRelativeAndEmptyValues) {
  const fs::path config = fs::path(::testing::TempDir()) / "xdg-user-dirs";
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n"
                                              "XDG_MUSIC_DIR=\"/srv/music\"\n";
  ::setenv("HOME", "/home/ada", 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ::setenv("XDG_CACHE_HOME", "", 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", "/var/tmp/x", 1);

  const SystemFolders folders = system_folders();
  EXPECT_EQ(folders.home, fs::path("/home/ada"));
  EXPECT_EQ(folders.config, config);
  EXPECT_EQ(folders.data, fs::path("/home/ada/.local/share"));
  EXPECT_EQ(folders.local_data, fs::path("/home/ada/.local/share"));
  EXPECT_EQ(folders.cache, fs::path("/home/ada/.cache"));
  EXPECT_EQ(folders.font, fs::path("/home/ada/.local/share/fonts"));
  EXPECT_EQ(folders.runtime, std::nullopt);
  EXPECT_EQ(folders.temp, fs::path("/var/tmp/x"));
  EXPECT_EQ(folders.download, fs::path("/home/ada/Fetched"));
  EXPECT_EQ(folders.audio, fs::path("/srv/music"));
  EXPECT_EQ(folders.desktop, std::nullopt);
  fs::remove_all(config);
}

TEST(XdgFolders, WithoutAnAbsoluteHomeOnlyTheVariablesCount) {
  ::setenv("HOME", "relative/home", 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  ::unsetenv("TMPDIR");

  const SystemFolders folders = system_folders();
  EXPECT_EQ(folders.home, std::nullopt);
  EXPECT_EQ(folders.config, std::nullopt);
  EXPECT_EQ(folders.data, std::nullopt);
  EXPECT_EQ(folders.font, std::nullopt);
  EXPECT_EQ(folders.cache, fs::path("/x/cache"));
  EXPECT_EQ(folders.runtime, fs::path("/run/user/7"));
  EXPECT_EQ(folders.temp, fs::path("/tmp"));
}

TEST(UserDirs, ReadsAbsoluteAndHomeRelativeEntriesOnly) {
  const auto dirs = xdg::parse_user_dirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_MUSIC_DIR=\"/srv/music\"\n"
      "XDG_PUBLICSHARE_DIR=\"$HOME/\"\n"      // disabled
      "XDG_VIDEOS_DIR=\"relative/videos\"\n"  // neither absolute nor under $HOME
      "XDG_TEMPLATES_DIR=\"$HOMEX/t\"\n"
      "XDG_DOWNLOAD_DIR=unquoted\n",
      std::filesystem::path("/home/ada"));
  const std::map<std::string, std::filesystem::path> expected = {{"DESKTOP", "/home/ada/Desktop"},
                                                                 {"MUSIC", "/srv/music"}};
  EXPECT_EQ(dirs, expected);
  EXPECT_TRUE(xdg::parse_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt).empty());
}

}  // namespace
}  // namespace velmo::platform
