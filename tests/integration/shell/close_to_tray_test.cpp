#include <gtest/gtest.h>

#include "src/lib/main_window.h"
#include "src/lib/window_events.h"
#include "tests/integration/core/app_fixture.h"

namespace orvanel {
namespace {

TEST(CloseToTray, HidesWhicheverWindowIsClosedAndNeverDestroysIt) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  made.builder.on_window_event(on_window_event);
  made.builder.setup([&](velmo::App& app) -> velmo::Result<void> {
    for (const char* label : {"main", "second"}) {
      auto* window = backend->window(label);
      for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(window->user_close()) << label;
        EXPECT_FALSE(window->is_visible()) << label;
        EXPECT_FALSE(window->destroyed()) << label;
      }
    }
    EXPECT_TRUE(get_main_window(app.handle())) << "still registered with its web view";
    app.handle().exit(0);
    return {};
  });
  auto app = velmo::testing::build(
      std::move(made.builder),
      velmo::testing::context_with(
          {velmo::testing::window_config("main"), velmo::testing::window_config("second")}));
  EXPECT_EQ(app->run(), 0);
}

TEST(CloseToTray, AMinimisedWindowIsHiddenAndComesBackRestored) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  made.builder.on_window_event(on_window_event);
  made.builder.setup([&](velmo::App& app) -> velmo::Result<void> {
    auto* window = backend->window("main");
    const auto* page = backend->webview("main");
    window->system_minimize();
    window->user_close();
    EXPECT_FALSE(window->is_visible());
    raise_main_window(app.handle());
    EXPECT_TRUE(window->is_visible());
    EXPECT_FALSE(window->is_minimized());
    EXPECT_EQ(backend->webview("main"), page) << "the same page, not a new one";
    app.handle().exit(0);
    return {};
  });
  auto app = velmo::testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

TEST(CloseToTray, OtherEventsLeaveTheWindowAlone) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  made.builder.on_window_event(on_window_event);
  made.builder.setup([&](velmo::App& app) -> velmo::Result<void> {
    auto* window = backend->window("main");
    window->system_maximize();
    window->system_set_scale_factor(1.5);
    EXPECT_TRUE(window->is_visible());
    EXPECT_EQ(window->hide_calls(), 0);
    app.handle().exit(0);
    return {};
  });
  auto app = velmo::testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

}  // namespace
}  // namespace orvanel
