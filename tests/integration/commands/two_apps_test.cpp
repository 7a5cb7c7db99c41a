#include <gtest/gtest.h>

#include "tests/integration/page_menus/page_session.h"
#include "tests/unit/ipc/bridge_fixture.h"

namespace velmo::commands {
namespace {

using nlohmann::json;

// Two applications alive in one process: what a page makes in one is not found in the other,
// and the generated ids count in each application on its own.
TEST(TwoApps, WhatOneMakesTheOtherNeverFinds) {
  testing::with_app([](const AppHandle& first, auto&, const ipc::CommandRegistry& first_groups) {
    PageSession one{first_groups, first, "menu"};
    const json image =
        one.ok("new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, "image");
    const json item = one.ok("new", {{"kind", "MenuItem"}, {"options", {{"text", "One"}}}});
    const json tray = one.ok("new", {{"options", json::object()}}, "tray");

    testing::with_app([&](const AppHandle& second, auto&, const ipc::CommandRegistry& groups) {
      PageSession two{groups, second, "menu"};
      EXPECT_EQ(two.refused("size", {{"rid", image}}, "image"),
                "resource id " + image.dump() + " is not an open image");
      EXPECT_EQ(two.refused("text", {{"rid", item[0]}, {"kind", "MenuItem"}}),
                "resource id " + item[0].dump() + " is not an open MenuItem");
      EXPECT_EQ(two.refused("set_tooltip", {{"rid", tray[0]}, {"tooltip", "Two"}}, "tray"),
                "resource id " + tray[0].dump() + " is not an open tray icon");
      EXPECT_EQ(two.ok("new", {{"kind", "MenuItem"}, {"options", {{"text", "Two"}}}})[1],
                "menu-item-1");
      EXPECT_EQ(two.ok("new", {{"options", json::object()}}, "tray")[1], "tray-1");
    });

    // The first still finds its own.
    EXPECT_EQ(one.ok("size", {{"rid", image}}, "image"), json::parse(R"({"width":1,"height":1})"));
    EXPECT_EQ(item[1], "menu-item-1");
    EXPECT_EQ(tray[1], "tray-1");
  });
}

// The groups one application registers are its own: another one's bridge does not know them.
TEST(TwoApps, CommandGroupsAreEachApplicationsOwn) {
  std::vector<json> answers;
  auto new_image = [&](ipc::testing::BridgeApp& self) {
    answers.push_back(ipc::testing::reply_of(
        *self.call("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}})));
    self.app->handle().exit(0);
  };
  ipc::testing::BridgeApp with_groups(new_image, {}, [](Builder&, ipc::CommandRegistry& groups) {
    register_builtin_commands(groups, testing::test_facts());
  });
  ipc::testing::BridgeApp without(new_image);
  EXPECT_EQ(with_groups.run(), 0);
  EXPECT_EQ(without.run(), 0);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["ok"], true) << answers[0];
  EXPECT_EQ(answers[1]["error"], "Command new not found") << answers[1];
}

}  // namespace
}  // namespace velmo::commands
