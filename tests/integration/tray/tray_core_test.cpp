#include <gtest/gtest.h>

#include <thread>
#include <utility>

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

// Handlers that reach back into the tables they were found in, from inside their own event.
struct Reentry {
  const char* name;
  bool from_tray;                                                            // else from the menu
  std::function<void(const AppHandle&, std::vector<std::string>&)> reenter;  // on the first event
  std::vector<std::string> log;
  std::vector<std::string> icons_after;
};

void PrintTo(const Reentry& r, std::ostream* os) {
  *os << r.name;
}

void build_new_icon(const AppHandle& app, std::vector<std::string>& log) {
  auto made = std::move(tray_named("new", log, "new")).build(app);
  EXPECT_TRUE(made) << (made ? "" : made.error().message);
}

class HandlerReentry : public ::testing::TestWithParam<Reentry> {};

// Each finishes; a handler registered inside an event hears the next one, not that one.
TEST_P(HandlerReentry, HandlersRunOutsideTheLocksOfTheirTables) {
  const Reentry& row = GetParam();
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> log;
  bool reentered = false;
  auto reenter_once = [&](const AppHandle& app) {
    if (std::exchange(reentered, true)) return;
    row.reenter(app, log);
  };
  made.builder.setup([&](App& app) -> Result<void> {
    const AppHandle handle = app.handle();
    auto menu = Menu::create(handle);
    auto item = MenuItem::create(handle, "pick", "Pick");
    EXPECT_TRUE(menu && item && menu->append(*item));
    TrayIconBuilder builder;
    builder.id("t")
        .menu(*menu)
        .on_menu_event([&](const AppHandle& app, std::string id) {
          log.push_back("menu " + id);
          if (!row.from_tray) reenter_once(app);
        })
        .on_tray_icon_event([&](const TrayIcon& icon, TrayMouseEvent) {
          log.push_back("tray " + icon.id());
          if (row.from_tray) reenter_once(icon.app());
        });
    EXPECT_TRUE(std::move(builder).build(handle));
    for (int i = 0; i < 2; ++i) {
      if (row.from_tray) {
        backend->tray_icon("t")->user_mouse({});
      } else {
        EXPECT_TRUE(backend->menu()->user_chooses("pick"));
      }
    }
    orvanel::testing::then_exit(handle, [&, handle] {
      std::vector<std::string> icons;
      for (const char* id : {"t", "new"}) {
        if (find_tray_icon(handle, id)) icons.emplace_back(id);
      }
      EXPECT_EQ(icons, row.icons_after);
    });
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(log, row.log);
}

INSTANTIATE_TEST_SUITE_P(
    TrayCore, HandlerReentry,
    ::testing::Values(
        Reentry{"MenuHandlerBuildsATrayIcon",
                false,
                build_new_icon,
                {"menu pick", "menu pick", "new menu pick"},
                {"t", "new"}},
        Reentry{
            "TrayHandlerBuildsATrayIcon", true, build_new_icon, {"tray t", "tray t"}, {"t", "new"}},
        Reentry{"TrayHandlerRemovesItsOwnIcon",
                true,
                [](const AppHandle& app, std::vector<std::string>&) {
                  EXPECT_TRUE(remove_tray_icon(app, "t"));
                },
                {"tray t"},
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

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
