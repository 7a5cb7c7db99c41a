#include "velmo/commands/base_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

// Each test case runs in its own process, so changing the environment stays here.
TEST(SystemFolders, ReadTheEnvironmentAndIgnoreRelativeXdgValues) {
  const fs::path config = fs::path(::testing::TempDir()) / "commands-user-dirs";
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  ::setenv("HOME", "/home/ada", 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", "/var/tmp/x", 1);

  const auto folders = system_folders_from_environment({}, fs::path("/opt/orvanel/orvanel"));
  EXPECT_EQ(base_directory(BaseDirectory::download, folders), fs::path("/home/ada/Fetched"));
  EXPECT_EQ(base_directory(BaseDirectory::data, folders), fs::path("/home/ada/.local/share"));
  EXPECT_EQ(base_directory(BaseDirectory::cache, folders), fs::path("/home/ada/.cache"));
  EXPECT_EQ(base_directory(BaseDirectory::config, folders), config);
  EXPECT_EQ(base_directory(BaseDirectory::temp, folders), fs::path("/var/tmp/x"));
  EXPECT_EQ(base_directory(BaseDirectory::resource, folders), fs::path("/opt/orvanel"));
  EXPECT_EQ(base_directory(BaseDirectory::runtime, folders), std::unexpected("unknown path"));
  EXPECT_EQ(base_directory(BaseDirectory::app_data, folders), std::unexpected("unknown path"));
  fs::remove_all(config);
}

}  // namespace
}  // namespace velmo::commands
