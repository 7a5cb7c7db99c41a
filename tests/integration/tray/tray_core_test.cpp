#include <gtest/gtest.h>

#include <thread>

#include "tests/integration/tray/tray_fixture.h"
#include "velmo/core/tray.h"

namespace velmo {
namespace {

using platform::TrayMouseEvent;
using platform::headless::HeadlessBackend;

TrayIconBuilder tray_named(std::string id, std::vector<std::string>& log, std::string tag) {
  TrayIconBuilder builder;
  builder.id(std::move(id))
      .on_tray_icon_event([&log, tag](const TrayIcon& icon, TrayMouseEvent) {
        log.push_back(tag + " " + icon.id());
      })
      .on_menu_event([&log, tag](const AppHandle&, std::string item) {
        log.push_back(tag + " menu " + item);
      });
  return builder;
}

TEST(TrayCore, HandlersRunInOrderThenThePlugins) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> log;
  made.builder.plugin(
      PluginParts{.name = "listener", .on_event = [&](const AppHandle&, const RunEvent& event) {
                    if (auto* menu = std::get_if<run_events::MenuEvent>(&event)) {
                      log.push_back("plugin menu " + menu->item_id);
                    }
                    if (auto* tray = std::get_if<run_events::TrayIconEvent>(&event)) {
                      log.push_back("plugin tray " + tray->event.id);
                    }
                  }});
  made.builder.setup([&](App& app) -> Result<void> {
    const auto& handle = app.handle();
    auto menu = Menu::create(handle);
    auto item = MenuItem::create(handle, "pick", "Pick");
    EXPECT_TRUE(menu && item && menu->append(*item));
    EXPECT_TRUE(std::move(tray_named("a", log, "first").menu(*menu)).build(handle));
    EXPECT_TRUE(tray_named("b", log, "second").build(handle));
    // The same id again: its tray handler replaces the first one's.
    EXPECT_TRUE(tray_named("a", log, "third").build(handle));
    EXPECT_TRUE(backend->menu()->user_chooses("pick"));
    backend->tray_icon("a")->user_mouse({});
    backend->tray_icon("b")->user_mouse({});
    orvanel::testing::then_exit(handle, nullptr);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first menu pick", "second menu pick", "third menu pick",
                                           "plugin menu pick", "third a", "plugin tray a",
                                           "second b", "plugin tray b"}));
}

TEST(TrayCore, AnotherThreadWaitsForTheLoopAndReleasesNativesThere) {
  auto made = testing::make_builder();
  HeadlessBackend& backend = *made.backend;
  std::thread side;
  made.builder.setup([&](App& app) -> Result<void> {
    side = std::thread([&backend, handle = app.handle()] {
      EXPECT_FALSE(handle.is_loop_thread());
      {
        auto menu = Menu::create(handle);
        auto item = MenuItem::create(handle, "x", "X");
        ASSERT_TRUE(menu && item);
        EXPECT_TRUE(menu->append(*item));
        EXPECT_EQ(backend.menu()->items().size(), 1u);
      }
      (void)run_on_loop<void>(handle, []() -> Result<void> { return {}; });
      EXPECT_EQ(backend.log()->entries(), std::vector<std::string>{"menu 1 destroyed"});
      EXPECT_EQ(backend.log()->off_loop_entries, 0);
      handle.exit(0);
    });
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  side.join();
  // The loop is gone: a hand-over from another thread fails rather than waiting for ever.
  std::thread([handle = app->handle()] {
    auto late = MenuItem::create(handle, "late", "Late");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, "runtime error: failed to send message to the webview");
  }).join();
}

TEST(TrayCore, AHostRestartAddsTheIconAgain) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  made.builder.setup([&](App& app) -> Result<void> {
    TrayIconBuilder builder;
    EXPECT_TRUE(std::move(builder.id("t")).build(app.handle()));
    auto* tray = backend->tray_icon("t");
    tray->host_restarts();
    EXPECT_TRUE(tray->in_host());
    ::testing::internal::CaptureStderr();
    tray->refuse_removal();
    tray->host_restarts();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error removing system tray icon\n");
    EXPECT_TRUE(tray->in_host()) << "added all the same";
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

TEST(TrayCore, TheBuilderRefusesAnImageOfTheWrongSize) {
  struct Case {
    std::uint32_t width, height;
    std::size_t bytes;
    bool accepted;
  };
  for (const Case& c : {Case{2, 3, 24, true}, Case{2, 3, 23, false}, Case{2, 3, 25, false},
                        Case{0, 0, 0, true}, Case{65536, 65536, 0, false}}) {
    TrayIconBuilder builder;
    (void)builder.icon({std::vector<std::uint8_t>(16, 1), 2, 2});
    auto set = builder.icon({std::vector<std::uint8_t>(c.bytes), c.width, c.height});
    EXPECT_EQ(set.has_value(), c.accepted) << c.width << "x" << c.height << " " << c.bytes;
    EXPECT_EQ(builder.options().icon.has_value(), c.accepted) << "a refusal leaves no image";
    if (!set) {
      EXPECT_TRUE(set.error().message.starts_with("tray icon error: "));
    }
  }
}

}  // namespace
}  // namespace velmo
