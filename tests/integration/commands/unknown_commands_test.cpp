#include <gtest/gtest.h>

#include <set>

#include "config/grant_table.h"
#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {
namespace {

// Names a group does not know go back to the bridge unanswered: the ungranted ones, case
// variants, and names of another group.
TEST(BuiltinCommands, UnknownNamesAreLeftToTheBridge) {
  const std::vector<std::pair<std::string, std::string>> unknown = {
      {"app", "exit"},
      {"app", "Version"},
      {"app", "default_window_icon"},
      {"image", "from_file"},
      {"path", "sep"},
      {"path", "resolveDirectory"},
      {"resources", "open"},
      {"webview", "set_webview_size"},
      {"webview", "webview_close"},
      {"window", "set_size"},
      {"window", "show"},
      {"window", ""},
  };
  testing::with_app([&](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    for (const auto& [group, command] : unknown) {
      auto reply = testing::call(registry, app, group, command, "{}");
      EXPECT_FALSE(reply.known) << group << "|" << command;
    }
  });
}

// Every key the grant table admits for these groups reaches a command that knows it; the
// argument checks answer, so nothing is left to the bridge.
TEST(BuiltinCommands, EveryGrantedCommandOfTheGroupsIsKnown) {
  auto table = orvanel::config::build_allowed_table();
  ASSERT_TRUE(table) << table.error().message;
  const std::set<std::string> groups = {"app", "image", "path", "resources", "webview", "window"};
  std::size_t checked = 0;
  testing::with_app([&](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    for (const auto& [key, grants] : *table) {
      const auto bar = key.find('|');
      const std::string group = key.substr(7, bar - 7);  // after "plugin:"
      if (!groups.contains(group)) continue;
      auto reply = testing::call(registry, app, group, key.substr(bar + 1), "{}");
      EXPECT_TRUE(reply.known) << key;
      EXPECT_TRUE(reply.answered) << key;
      ++checked;
    }
  });
  EXPECT_EQ(checked, 54u);  // 8 + 5 + 8 + 1 + 4 + 28
}

TEST(BuiltinCommands, RegistersEveryBuiltInGroupButEvent) {
  ipc::CommandRegistry registry;
  register_builtin_commands(registry, testing::test_facts());
  for (const char* name : {"app", "image", "path", "resources", "webview", "window"}) {
    EXPECT_NE(registry.find(name), nullptr) << name;
  }
  EXPECT_EQ(registry.find("event"), nullptr);
}

}  // namespace
}  // namespace velmo::commands
