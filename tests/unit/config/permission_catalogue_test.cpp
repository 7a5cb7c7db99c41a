#include "config/permission_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/sorted_map.h"

namespace orvanel::config {
namespace {

std::vector<std::string> keys(const auto& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

TEST(ConfigPermissionCatalogue, ManifestsInByteOrder) {
  const PermissionCatalogue catalogue = build_permission_catalogue();
  const std::vector<std::string> expected = {
      "autostart", "core",           "core:app",  "core:event",   "core:image",  "core:menu",
      "core:path", "core:resources", "core:tray", "core:webview", "core:window", "notification"};
  EXPECT_EQ(keys(catalogue), expected);
}

TEST(ConfigPermissionCatalogue, CountsPerManifest) {
  struct Row {
    const char* manifest;
    std::size_t commands;
    std::size_t members;
  };
  const Row rows[] = {
      {"autostart", 3, 3},     {"core", 0, 9},           {"core:app", 16, 8},
      {"core:event", 4, 4},    {"core:image", 5, 5},     {"core:menu", 22, 22},
      {"core:path", 8, 8},     {"core:resources", 1, 1}, {"core:tray", 12, 12},
      {"core:webview", 18, 4}, {"core:window", 79, 28},  {"notification", 17, 17},
  };
  const PermissionCatalogue catalogue = build_permission_catalogue();
  std::size_t commands = 0, permissions = 0, sets = 0, members = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.manifest);
    const PermissionManifest& manifest = catalogue.at(row.manifest);
    EXPECT_EQ(manifest.permissions.size(), row.commands * 2);
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_EQ(manifest.default_set->members.size(), row.members);
    EXPECT_TRUE(manifest.permission_sets.empty());
    EXPECT_FALSE(manifest.scope_schema.has_value());
    commands += row.commands;
    permissions += manifest.permissions.size();
    sets += 1;
    members += manifest.default_set->members.size();
  }
  EXPECT_EQ(catalogue.size(), 12u);
  EXPECT_EQ(commands, 185u);
  EXPECT_EQ(permissions, 370u);
  EXPECT_EQ(sets, 12u);
  EXPECT_EQ(members, 121u);
}

TEST(ConfigPermissionCatalogue, DefaultSetsKeepTheirOrder) {
  const PermissionCatalogue catalogue = build_permission_catalogue();
  EXPECT_EQ(catalogue.at("core").default_set->members,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(catalogue.at("autostart").default_set->members,
            (std::vector<std::string>{"allow-enable", "allow-disable", "allow-is-enabled"}));
  EXPECT_EQ(catalogue.at("core:webview").default_set->members,
            (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                      "allow-webview-size", "allow-internal-toggle-devtools"}));
  const auto& window = catalogue.at("core:window").default_set->members;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  const auto& notification = catalogue.at("notification").default_set->members;
  EXPECT_EQ(notification.front(), "allow-is-permission-granted");
  EXPECT_EQ(notification.back(), "allow-permission-state");
}

// Every member outside "core" must name an allow- permission that exists, so a typo in the
// compiled-in data cannot leave a default set pointing at nothing.
TEST(ConfigPermissionCatalogue, DefaultSetMembersNameAllowPermissions) {
  const PermissionCatalogue catalogue = build_permission_catalogue();
  for (const auto& [name, manifest] : catalogue) {
    for (const std::string& member : manifest.default_set->members) {
      SCOPED_TRACE(name + " / " + member);
      if (name == "core") {
        ASSERT_TRUE(member.ends_with(":default"));
        const std::string target = member.substr(0, member.size() - std::string(":default").size());
        EXPECT_TRUE(catalogue.contains(target));
        continue;
      }
      EXPECT_TRUE(member.starts_with("allow-"));
      EXPECT_TRUE(manifest.permissions.contains(member));
    }
  }
}

TEST(ConfigPermissionCatalogue, EveryPermissionFollowsTheNamingRule) {
  const PermissionCatalogue catalogue = build_permission_catalogue();
  for (const auto& [name, manifest] : catalogue) {
    for (const auto& [key, permission] : manifest.permissions) {
      SCOPED_TRACE(name + " / " + key);
      EXPECT_EQ(key, permission.identifier);
      EXPECT_FALSE(permission.description.has_value());
      EXPECT_FALSE(permission.allowed_scope.has_value());
      EXPECT_FALSE(permission.denied_scope.has_value());
      EXPECT_FALSE(permission.platforms.has_value());
      EXPECT_FALSE(permission.version.has_value());
      const bool allow = key.starts_with("allow-");
      ASSERT_TRUE(allow || key.starts_with("deny-"));
      const auto& commands = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& others = allow ? permission.denied_commands : permission.allowed_commands;
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_TRUE(others.empty());
      std::string hyphenated = commands[0];
      for (char& c : hyphenated) {
        EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << commands[0];
        if (c == '_') c = '-';
      }
      EXPECT_EQ(key, (allow ? "allow-" : "deny-") + hyphenated);
      // Its counterpart exists too.
      EXPECT_TRUE(manifest.permissions.contains((allow ? "deny-" : "allow-") + hyphenated));
    }
  }
}

TEST(ConfigPermissionCatalogue, NamingRuleExamples) {
  const Permission allow = allow_permission("set_as_windows_menu_for_nsapp");
  EXPECT_EQ(allow.identifier, "allow-set-as-windows-menu-for-nsapp");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"set_as_windows_menu_for_nsapp"});
  const Permission deny = deny_permission("set_as_windows_menu_for_nsapp");
  EXPECT_EQ(deny.identifier, "deny-set-as-windows-menu-for-nsapp");
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"set_as_windows_menu_for_nsapp"});

  const PermissionCatalogue catalogue = build_permission_catalogue();
  EXPECT_EQ(keys(catalogue.at("core:resources").permissions),
            (std::vector<std::string>{"allow-close", "deny-close"}));
  EXPECT_TRUE(catalogue.at("core").permissions.empty());
  // In the catalogue, but not in the default set: nothing grants it.
  const auto& window = catalogue.at("core:window");
  EXPECT_TRUE(window.permissions.contains("allow-set-size"));
  for (const std::string& member : window.default_set->members) EXPECT_NE(member, "allow-set-size");
}

TEST(ConfigSortedMap, InsertReplacesAndHandsBackTheDisplacedValue) {
  PermissionMap map;
  EXPECT_FALSE(insert_replacing(map, std::string("allow-close"), allow_permission("close")));
  Permission second = allow_permission("close");
  second.description = "second";
  const auto displaced = insert_replacing(map, std::string("allow-close"), std::move(second));
  ASSERT_TRUE(displaced.has_value());
  EXPECT_FALSE(displaced->description.has_value());
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at("allow-close").description, "second");
}

}  // namespace
}  // namespace orvanel::config
