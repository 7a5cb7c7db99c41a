#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/integration/core/app_fixture.h"

namespace velmo {
namespace {

std::string run_event_name(const RunEvent& event) {
  if (const auto* requested = std::get_if<run_events::ExitRequested>(&event)) {
    return "exit requested " + std::to_string(requested->exit_code);
  }
  if (std::holds_alternative<run_events::Exit>(event)) return "exit";
  return "window event";
}

TEST(ExitPath, RunsInOrderAndEndsWithTheCode) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> log;
  made.builder
      .plugin(PluginParts{.name = "watcher",
                          .on_event =
                              [&](const AppHandle&, const RunEvent& event) {
                                if (!std::holds_alternative<run_events::Window>(event)) {
                                  log.push_back("plugin: " + run_event_name(event));
                                }
                              }})
      .on_run_event([&](const AppHandle&, const RunEvent& event) {
        if (!std::holds_alternative<run_events::Window>(event)) {
          log.push_back("hook: " + run_event_name(event));
        }
      })
      .on_window_event(
          [&](const WindowHandle&, const WindowEvent&) { log.push_back("window event"); });
  made.builder.setup([&](App& app) -> Result<void> {
    const auto& handle = app.handle();
    handle.resources().add(make_resource([&] { log.push_back("app resource released"); }));
    handle.webview("main")->window().resources().add(
        make_resource([&] { log.push_back("window resource released"); }));
    (void)handle.post([&] { log.push_back("task posted before"); });
    handle.exit(7);
    log.push_back("exit returned");
    (void)handle.post([&] { log.push_back("task posted after"); });
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  const int code = app->run();
  log.push_back("run returned");
  EXPECT_EQ(code, 7);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "exit returned",
                     "task posted before",
                     "plugin: exit requested 7",
                     "hook: exit requested 7",
                     "task posted after",
                     "plugin: exit",
                     "hook: exit",
                     "app resource released",
                     "window resource released",
                     "run returned",
                 }));
  auto* window = backend->window("main");
  ASSERT_NE(window, nullptr) << "the clean-up hides windows, it never closes them";
  EXPECT_FALSE(window->is_visible());
}

TEST(ExitPath, FromAnotherThreadIsPostedToo) {
  auto made = testing::make_builder();
  made.builder.setup([&](App& app) -> Result<void> {
    std::thread other([handle = app.handle()] { handle.exit(3); });
    other.join();
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 3);
}

TEST(ExitPath, ReleasesResourcesNewestFirst) {
  auto made = testing::make_builder();
  std::vector<int> released;
  made.builder.setup([&](App& app) -> Result<void> {
    for (int i = 1; i <= 3; ++i) {
      app.handle().resources().add(make_resource([&released, i] { released.push_back(i); }));
    }
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
}

using ExitPathDeathTest = ::testing::Test;

TEST_F(ExitPathDeathTest, ARequestThatCannotBePostedCleansUpAndEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto made = testing::make_builder();
        made.builder.setup([](App& app) -> Result<void> {
          app.handle().exit(0);
          return {};
        });
        auto app = testing::build(std::move(made.builder));
        (void)app->run();
        auto handle = app->handle();
        // Registered after the loop's own clean-up, so only the second one can release it.
        handle.resources().add(make_resource([] { std::fputs("released\n", stderr); }));
        handle.exit(5);
        std::fputs("exit returned\n", stderr);
      },
      ::testing::ExitedWithCode(5), "^released\n$");
}

}  // namespace
}  // namespace velmo
