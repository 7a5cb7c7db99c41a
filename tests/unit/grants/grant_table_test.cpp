#include "config/grant_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <variant>

#include "config/origin_patterns.h"
#include "config/permission_catalogue.h"

namespace {

using velmo::ipc::GrantTable;
using velmo::ipc::OwnOrigin;
using velmo::ipc::RemoteOriginPattern;

class AllowedTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = orvanel::config::build_allowed_table();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    table_ = std::make_unique<GrantTable>(std::move(*built));
  }
  static void TearDownTestSuite() { table_.reset(); }
  static const GrantTable& table() { return *table_; }

 private:
  static inline std::unique_ptr<GrantTable> table_;
};

TEST_F(AllowedTable, HoldsTheGrantedKeysInByteOrder) {
  ASSERT_EQ(table().size(), 112u);
  EXPECT_EQ(table().begin()->first, "plugin:app|bundle_type");
  EXPECT_EQ(table().rbegin()->first, "plugin:window|title");
  for (const auto& [key, grants] : table()) {
    EXPECT_TRUE(key.starts_with("plugin:")) << key;
    EXPECT_GE(key.size(), 15u) << key;
    EXPECT_LE(key.size(), 41u) << key;
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_:|"), std::string::npos) << key;
  }
}

TEST_F(AllowedTable, EveryKeyHasAnOwnThenACrmGrantForMainOnly) {
  std::set<const void*> compiled;
  for (const auto& [key, grants] : table()) {
    SCOPED_TRACE(key);
    ASSERT_EQ(grants.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<OwnOrigin>(grants[0].origin));
    const auto* remote = std::get_if<RemoteOriginPattern>(&grants[1].origin);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->source, orvanel::config::crm_root_address());
    ASSERT_NE(remote->compiled, nullptr);
    compiled.insert(remote->compiled.get());
    for (const auto& grant : grants) {
      EXPECT_FALSE(grant.scope_key.has_value());
      EXPECT_TRUE(grant.webviews.empty());
      ASSERT_EQ(grant.windows.size(), 1u);
      EXPECT_EQ(grant.windows[0].source(), "main");
    }
  }
  // One compiled pattern serves every key: the table holds it once, not once per grant.
  ASSERT_EQ(compiled.size(), 1u);
  const auto& first = std::get<RemoteOriginPattern>(table().begin()->second[1].origin);
  EXPECT_EQ(first.compiled.use_count(), static_cast<long>(table().size()));
}

// The table must grant exactly what the catalogue's default sets allow: a typo in either list
// would silently refuse a command the page needs, or admit one it must not call.
TEST_F(AllowedTable, MatchesTheDefaultPermissionSets) {
  const auto catalogue = orvanel::config::build_permission_catalogue();
  std::set<std::string> expected;
  const auto add_set = [&](const std::string& manifest_name, auto&& self) -> void {
    const auto manifest = catalogue.find(manifest_name);
    ASSERT_NE(manifest, catalogue.end()) << manifest_name;
    ASSERT_TRUE(manifest->second.default_set.has_value()) << manifest_name;
    const std::string plugin =
        manifest_name.starts_with("core:") ? manifest_name.substr(5) : manifest_name;
    for (const std::string& member : manifest->second.default_set->members) {
      if (member.ends_with(":default")) {
        self(member.substr(0, member.size() - 8), self);
        continue;
      }
      const auto permission = manifest->second.permissions.find(member);
      ASSERT_NE(permission, manifest->second.permissions.end()) << manifest_name << " " << member;
      for (const std::string& command : permission->second.allowed_commands) {
        expected.insert("plugin:" + plugin + "|" + command);
      }
    }
  };
  for (const char* name : {"core", "autostart", "notification"}) add_set(name, add_set);

  std::set<std::string> actual;
  for (const auto& entry : table()) actual.insert(entry.first);
  EXPECT_EQ(actual, expected);
}

TEST(GrantTableInsert, HandsBackTheDisplacedList) {
  GrantTable table;
  auto grant = [](std::uint64_t scope) {
    return velmo::ipc::CapabilityGrant{.scope_key = scope, .origin = OwnOrigin{}};
  };
  EXPECT_FALSE(orvanel::config::grant_table_insert(table, "plugin:b|x", {grant(1)}).has_value());
  EXPECT_FALSE(orvanel::config::grant_table_insert(table, "plugin:a|x", {grant(2)}).has_value());
  const auto displaced =
      orvanel::config::grant_table_insert(table, "plugin:b|x", {grant(3), grant(4)});
  ASSERT_TRUE(displaced.has_value());
  ASSERT_EQ(displaced->size(), 1u);
  EXPECT_EQ((*displaced)[0].scope_key, 1u);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.begin()->first, "plugin:a|x");
  EXPECT_EQ(table.at("plugin:b|x").size(), 2u);
}

TEST(GrantTableOrder, IsByteOrderWithPrefixFirst) {
  GrantTable table;
  for (const char* key : {"plugin:ab", "plugin:a", "plugin:B", "plugin:a|"}) {
    orvanel::config::grant_table_insert(table, key, {});
  }
  std::vector<std::string> keys;
  for (const auto& entry : table) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"plugin:B", "plugin:a", "plugin:ab", "plugin:a|"}));
}

}  // namespace
