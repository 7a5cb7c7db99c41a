#include <gtest/gtest.h>

#include "tests/integration/tray/tray_fixture.h"
#include "velmo/core/tray.h"

namespace orvanel {
namespace {

using velmo::platform::MenuItemSpec;
using velmo::platform::headless::HeadlessBackend;

TEST(SetupShell, BuildsTheTrayWithItsMenuAndLeavesTheWindowVisible) {
  auto shell = testing::shell_app(testing::no_flags, [](velmo::App& app, HeadlessBackend& backend) {
    auto* tray = backend.tray_icon("main-tray");
    ASSERT_NE(tray, nullptr);
    const auto& options = tray->options();
    EXPECT_TRUE(tray->in_host());
    EXPECT_EQ(options.tooltip, "Orvanel");
    ASSERT_TRUE(options.icon);
    EXPECT_EQ(options.icon->width, 32u);
    EXPECT_EQ(options.icon->height, 32u);
    EXPECT_EQ(options.icon->pixels, app.context().default_window_icon->pixels) << "a copy";
    EXPECT_FALSE(options.menu_on_left_click);
    EXPECT_TRUE(options.menu_on_right_click);

    auto* menu = backend.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(options.menu.get(), menu) << "the tray shows the menu set-up made";
    const auto& items = menu->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "show");
    EXPECT_EQ(items[0].text, "显示主窗口");
    EXPECT_EQ(items[1].id, "quit");
    EXPECT_EQ(items[1].text, "退出");
    for (const auto& item : items) {
      EXPECT_EQ(item.kind, MenuItemSpec::Kind::normal);
      EXPECT_TRUE(item.enabled);
    }

    EXPECT_TRUE(velmo::find_tray_icon(app.handle(), "main-tray"));
    EXPECT_EQ(app.handle().resources().size(), 1u) << "the tray icon is held until the exit";
    EXPECT_TRUE(backend.window("main")->is_visible());
    EXPECT_EQ(backend.log()->entries(),
              (std::vector<std::string>{"tray icon main-tray created",
                                        "tray icon main-tray added to the host"}))
        << "set-up's own menu handle goes, the native menu stays with the tray";
    testing::then_exit(app.handle(), nullptr);
  });
  EXPECT_EQ(shell.run(), 0);
}

TEST(SetupShell, WithoutADefaultWindowIconIsFatalBeforeAnyTray) {
  auto shell = testing::shell_app(testing::no_flags, nullptr, testing::shell_context(std::nullopt));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(shell.run(), velmo::FatalUnwind);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("the default window icon is missing"), std::string::npos) << report;
  EXPECT_EQ(shell.backend->tray_icon("main-tray"), nullptr);
  for (const auto& line : shell.backend->log()->entries()) {
    EXPECT_EQ(line.find("tray icon"), std::string::npos) << line;
  }
}

TEST(SetupShell, AnIconOfTheWrongByteCountLeavesTheTrayWithoutImageAndWorking) {
  auto context = testing::shell_context(testing::square_icon(32, 32 * 32 * 4 - 1));
  auto shell = testing::shell_app(
      testing::no_flags,
      [](velmo::App& app, HeadlessBackend& backend) {
        auto* tray = backend.tray_icon("main-tray");
        ASSERT_NE(tray, nullptr);
        EXPECT_FALSE(tray->options().icon);
        EXPECT_EQ(tray->options().tooltip, "Orvanel");
        auto* window = backend.window("main");
        (void)app.handle().webview("main")->window().hide();
        tray->user_mouse({.kind = velmo::platform::TrayMouseEvent::Kind::click});
        (void)app.handle().post([&backend, window] {
          EXPECT_TRUE(window->is_visible()) << "the tray handler still raises";
          EXPECT_TRUE(backend.menu()->user_chooses("quit"));
        });
      },
      std::move(context));
  EXPECT_EQ(shell.run(), 0) << "the menu handler quits";
}

}  // namespace
}  // namespace orvanel
