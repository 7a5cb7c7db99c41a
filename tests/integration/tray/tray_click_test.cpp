#include <gtest/gtest.h>

#include "src/lib/tray_events.h"
#include "tests/integration/tray/tray_fixture.h"
#include "velmo/core/tray.h"

namespace orvanel {
namespace {

using velmo::platform::ButtonState;
using velmo::platform::MouseButton;
using velmo::platform::TrayMouseEvent;
using Kind = TrayMouseEvent::Kind;

struct ClickCase {
  const char* name;
  TrayMouseEvent event;
  bool raises = false;
  bool opens_menu = false;
};

TrayMouseEvent mouse(Kind kind, MouseButton button = MouseButton::left,
                     ButtonState state = ButtonState::up) {
  return {.kind = kind, .x = 10, .y = 20, .icon_size = {24, 24}, .button = button, .state = state};
}

class TrayClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TrayClick, OnlyALeftReleaseRaisesTheHiddenWindow) {
  const ClickCase& row = GetParam();
  auto shell = testing::shell_app(testing::no_flags, [&](velmo::App& app, auto& backend) {
    auto* window = backend.window("main");
    window->system_minimize(true);
    (void)app.handle().webview("main")->window().hide();
    auto* tray = backend.tray_icon("main-tray");
    tray->user_mouse(row.event);
    testing::then_exit(app.handle(), [&, window, tray] {
      EXPECT_EQ(window->is_visible(), row.raises);
      EXPECT_EQ(window->is_minimized(), !row.raises) << "a raise also restores";
      EXPECT_EQ(window->foreground_requests(), row.raises ? 1 : 0);
      EXPECT_EQ(tray->menu_openings(), row.opens_menu ? 1 : 0);
    });
  });
  EXPECT_EQ(shell.run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, TrayClick,
    ::testing::Values(
        ClickCase{"LeftUp", mouse(Kind::click), true},
        ClickCase{"LeftDown", mouse(Kind::click, MouseButton::left, ButtonState::down)},
        ClickCase{"RightUp", mouse(Kind::click, MouseButton::right), false, true},
        ClickCase{"RightDown", mouse(Kind::click, MouseButton::right, ButtonState::down)},
        ClickCase{"MiddleUp", mouse(Kind::click, MouseButton::middle)},
        ClickCase{"LeftDoubleClick", mouse(Kind::double_click)},
        ClickCase{"RightDoubleClick", mouse(Kind::double_click, MouseButton::right)},
        ClickCase{"Enter", mouse(Kind::enter)}, ClickCase{"Move", mouse(Kind::move)},
        ClickCase{"Leave", mouse(Kind::leave)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayClick, WithoutTheWindowNothingHappens) {
  auto shell = testing::shell_app(testing::no_flags, [](velmo::App& app, auto& backend) {
    backend.window("main")->destroy();
    ASSERT_FALSE(app.handle().webview("main"));
    backend.tray_icon("main-tray")->user_mouse(mouse(Kind::click));
    testing::then_exit(app.handle(), nullptr, 4);
  });
  EXPECT_EQ(shell.run(), 4);
}

TEST(TrayClick, TheSingleUseEntryRaisesLikeTheHandler) {
  auto shell = testing::shell_app(testing::no_flags, [](velmo::App& app, auto& backend) {
    auto* window = backend.window("main");
    (void)app.handle().webview("main")->window().hide();
    auto tray = velmo::find_tray_icon(app.handle(), "main-tray");
    ASSERT_TRUE(tray);
    on_tray_icon_event_once(*tray, mouse(Kind::click, MouseButton::left, ButtonState::down));
    EXPECT_FALSE(window->is_visible());
    on_tray_icon_event_once(*tray, mouse(Kind::click));
    EXPECT_TRUE(window->is_visible());
    testing::then_exit(app.handle(), nullptr);
  });
  EXPECT_EQ(shell.run(), 0);
}

}  // namespace
}  // namespace orvanel
