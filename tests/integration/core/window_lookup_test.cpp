/*
 * Checks how labels are looked up and kept unique, working inside the set-up callback where "main"
 * already exists. Each test asks for exit itself, so run() can return 0.
 */
#include <gtest/gtest.h>

#include "tests/integration/core/app_fixture.h"

namespace velmo {
namespace {

TEST(FindWebViewWindow, FindsNothingOnceTheWindowIsDestroyed) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  made.builder.setup([&](App& app) -> Result<void> {
    // The lookups follow in the same callback, so the label must be gone without the loop having
    // turned.
    backend->window("main")->destroy();
    EXPECT_FALSE(find_webview_window(app.handle(), "main"));
    EXPECT_FALSE(app.handle().webview("main"));
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

TEST(Registry, RefusesASecondWebViewOrWindowOfTheSameLabel) {
  auto made = testing::make_builder();
  made.builder.setup([&](App& app) -> Result<void> {
    const auto& handle = app.handle();
    EXPECT_FALSE(handle.create_window(testing::window_config("main")));
    // Uses the existing window, so that the clash of labels is the webview's own.
    auto window = handle.webview("main")->window();
    EXPECT_FALSE(handle.add_webview(window, "main", AppAddress{"index.html"}));
    handle.exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

}  // namespace
}  // namespace velmo
