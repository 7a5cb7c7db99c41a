#include "config/app_folders.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::config {
namespace {

using std::filesystem::path;

constexpr std::string_view id = "com.quillmere.crm";

struct Case {
  const char* name;
  UserBaseFolders base;
  std::optional<DirectoryOverrides> overrides;
  velmo::AppFolders expected;
};

TEST(ConfigAppFolders, FollowTheIdentifier) {
  const UserBaseFolders home_only{path("/home/u"), {}, {}, {}};
  const Case cases[] = {
      {"defaults under home",
       home_only,
       {},
       {path("/home/u/.config/com.quillmere.crm"), path("/home/u/.local/share/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm"), path("/home/u/.cache/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm/logs")}},
      {"absolute XDG values",
       {path("/home/u"), path("/x/conf"), path("/x/data"), path("/x/cache")},
       {},
       {path("/x/conf/com.quillmere.crm"), path("/x/data/com.quillmere.crm"),
        path("/x/data/com.quillmere.crm"), path("/x/cache/com.quillmere.crm"),
        path("/x/data/com.quillmere.crm/logs")}},
      {"relative XDG values are ignored",
       {path("/home/u"), path("conf"), path("./data"), path("cache")},
       {},
       {path("/home/u/.config/com.quillmere.crm"), path("/home/u/.local/share/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm"), path("/home/u/.cache/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm/logs")}},
      {"no home and no XDG: nothing can be determined", {}, {}, {}},
      {"no home, only the cache variable",
       {{}, {}, {}, path("/x/cache")},
       {},
       {{}, {}, {}, path("/x/cache/com.quillmere.crm"), {}}},
      {"one root folder",
       home_only,
       DirectoryOverrides{DirectoryRoot{path("/r")}},
       {path("/r"), path("/r"), path("/r"), path("/r/caches"), path("/r/logs")}},
      {"single folders; absent ones keep their defaults",
       home_only,
       DirectoryOverrides{DirectoryFolders{{}, path("/d"), {}, path("/c"), {}}},
       {path("/home/u/.config/com.quillmere.crm"), path("/d"),
        path("/home/u/.local/share/com.quillmere.crm"), path("/c"),
        path("/home/u/.local/share/com.quillmere.crm/logs")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const velmo::AppFolders got = app_folders(id, c.overrides, c.base);
    EXPECT_EQ(got.config, c.expected.config);
    EXPECT_EQ(got.data, c.expected.data);
    EXPECT_EQ(got.local_data, c.expected.local_data);
    EXPECT_EQ(got.cache, c.expected.cache);
    EXPECT_EQ(got.log, c.expected.log);
  }
}

TEST(ConfigAppFolders, ReadsTheEnvironment) {
  ::setenv("HOME", "/home/env", 1);
  ::setenv("XDG_CONFIG_HOME", "/env/conf", 1);
  ::setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
  ::unsetenv("XDG_CACHE_HOME");
  const UserBaseFolders base = user_base_folders_from_environment();
  EXPECT_EQ(base.home, path("/home/env"));
  EXPECT_EQ(base.config_home, path("/env/conf"));
  EXPECT_FALSE(base.data_home.has_value());
  EXPECT_FALSE(base.cache_home.has_value());
}

}  // namespace
}  // namespace orvanel::config
