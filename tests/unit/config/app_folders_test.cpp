#include "config/app_folders.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::config {
namespace {

using std::filesystem::path;

constexpr std::string_view id = "com.quillmere.crm";

struct Case {
  const char* name;
  velmo::platform::SystemFolders system;
  std::optional<DirectoryOverrides> overrides;
  velmo::AppFolders expected;
};

TEST(ConfigAppFolders, FollowTheIdentifier) {
  const velmo::platform::SystemFolders home_only{.home = path("/home/u"),
                                                 .config = path("/home/u/.config"),
                                                 .data = path("/home/u/.local/share"),
                                                 .local_data = path("/home/u/.local/share"),
                                                 .cache = path("/home/u/.cache")};
  const Case cases[] = {
      {"defaults under home",
       home_only,
       {},
       {path("/home/u/.config/com.quillmere.crm"), path("/home/u/.local/share/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm"), path("/home/u/.cache/com.quillmere.crm"),
        path("/home/u/.local/share/com.quillmere.crm/logs")}},
      {"other system folders",
       {.home = path("/home/u"),
        .config = path("/x/conf"),
        .data = path("/x/data"),
        .local_data = path("/x/data"),
        .cache = path("/x/cache")},
       {},
       {path("/x/conf/com.quillmere.crm"), path("/x/data/com.quillmere.crm"),
        path("/x/data/com.quillmere.crm"), path("/x/cache/com.quillmere.crm"),
        path("/x/data/com.quillmere.crm/logs")}},
      {"no system folders: nothing can be determined", {}, {}, {}},
      {"only a cache folder",
       {.cache = path("/x/cache")},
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
    const velmo::AppFolders got = app_folders(id, c.overrides, c.system);
    EXPECT_EQ(got.config, c.expected.config);
    EXPECT_EQ(got.data, c.expected.data);
    EXPECT_EQ(got.local_data, c.expected.local_data);
    EXPECT_EQ(got.cache, c.expected.cache);
    EXPECT_EQ(got.log, c.expected.log);
  }
}

}  // namespace
}  // namespace orvanel::config
