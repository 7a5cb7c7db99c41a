#include <gtest/gtest.h>

#include "src/lib/menu_events.h"
#include "tests/integration/tray/tray_fixture.h"
#include "velmo/core/tray.h"

namespace orvanel {
namespace {

struct ChoiceCase {
  const char* name;
  std::string id;
  bool raises = false;
  int exit_code = 5;  // 5: nothing ended the run before the test did
};

class MenuChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The ids come from a second menu of the application: the handler serves every menu.
TEST_P(MenuChoice, OnlyTheExactIdsAct) {
  const ChoiceCase& row = GetParam();
  auto shell = testing::shell_app(testing::no_flags, [&](velmo::App& app, auto& backend) {
    const auto& handle = app.handle();
    auto other = velmo::Menu::create(handle);
    ASSERT_TRUE(other);
    auto item = velmo::MenuItem::create(handle, row.id, "choice");
    ASSERT_TRUE(item);
    ASSERT_TRUE(other->append(*item));
    auto* window = backend.window("main");
    (void)handle.webview("main")->window().hide();
    ASSERT_TRUE(backend.menu()->user_chooses(row.id));
    testing::then_exit(
        handle, [&, window] { EXPECT_EQ(window->is_visible(), row.raises); }, 5);
  });
  EXPECT_EQ(shell.run(), row.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, MenuChoice,
    ::testing::Values(ChoiceCase{"Show", "show", true}, ChoiceCase{"Quit", "quit", false, 0},
                      ChoiceCase{"Capitalised", "Show"}, ChoiceCase{"Capitals", "SHOW"},
                      ChoiceCase{"QuitCapitalised", "Quit"}, ChoiceCase{"TrailingSpace", "show "},
                      ChoiceCase{"Short", "sho"}, ChoiceCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuChoice, QuitRemovesTheTrayAndHidesTheWindow) {
  auto shell = testing::shell_app(testing::no_flags, [](velmo::App&, auto& backend) {
    ASSERT_TRUE(backend.menu()->user_chooses("quit"));
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(shell.run(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(shell.backend->tray_icon("main-tray"), nullptr);
  const auto log = shell.backend->log()->entries();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector(log.end() - 3, log.end()),
            (std::vector<std::string>{"tray icon main-tray removed from the host",
                                      "tray icon main-tray destroyed", "menu 1 destroyed"}))
      << "the tray held the last reference to its menu";
  EXPECT_FALSE(velmo::find_tray_icon(shell.app->handle(), "main-tray"));
  auto* window = shell.backend->window("main");
  ASSERT_NE(window, nullptr) << "hidden, never closed";
  EXPECT_FALSE(window->is_visible());
}

TEST(MenuChoice, ARefusedRemovalIsReportedAndTheExitGoesOn) {
  auto shell = testing::shell_app(testing::no_flags, [](velmo::App&, auto& backend) {
    backend.tray_icon("main-tray")->refuse_removal();
    ASSERT_TRUE(backend.menu()->user_chooses("quit"));
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(shell.run(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error removing system tray icon\n");
  EXPECT_EQ(shell.backend->tray_icon("main-tray"), nullptr) << "released all the same";
}

// Once the loop has gone, "quit" cleans up at once and ends the process with 0.
TEST(MenuChoiceDeathTest, QuitAfterTheLoopEndedCleansUpAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto shell = testing::shell_app(testing::no_flags, [](velmo::App& app, auto& backend) {
          backend.tray_icon("main-tray")->refuse_removal();
          (void)app.handle().post([] { velmo::fatal("the loop stops here"); });
        });
        try {
          shell.run();
        } catch (const velmo::FatalUnwind&) {
        }
        on_menu_event(shell.app->handle(), "quit");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "Error removing system tray icon");
}

}  // namespace
}  // namespace orvanel
