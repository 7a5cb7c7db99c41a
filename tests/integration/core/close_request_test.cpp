#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/core/app_fixture.h"
#include "velmo/diag/fatal.h"

namespace velmo {
namespace {

std::string event_name(const WindowEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, window_events::CloseRequested>) return "close-requested";
        if constexpr (std::is_same_v<E, window_events::Destroyed>) return "destroyed";
        if constexpr (std::is_same_v<E, window_events::Resized>) return "resized";
        return "other";
      },
      event);
}

TEST(CloseRequests, WithoutAPreventingAnswerDestroyTheWindow) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> seen;
  made.builder.on_window_event([&](const WindowHandle& window, const WindowEvent& event) {
    seen.push_back(window.label() + ":" + event_name(event));
  });
  made.builder.setup([&](App& app) -> Result<void> {
    EXPECT_FALSE(backend->window("main")->user_close());
    EXPECT_EQ(backend->window("main"), nullptr);
    EXPECT_FALSE(app.handle().webview("main"));
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"main:close-requested", "main:destroyed"}));
}

TEST(CloseRequests, AHookThatPreventsKeepsTheWindowAndLaterHooksStillRun) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> order;
  made.builder
      .on_window_event([&](const WindowHandle&, const WindowEvent& event) {
        order.push_back("first");
        if (auto* close = std::get_if<window_events::CloseRequested>(&event)) {
          close->prevent_close();
          close->prevent_close();  // extra answers are harmless
        }
      })
      .on_window_event([&](const WindowHandle&, const WindowEvent&) { order.push_back("second"); })
      .on_run_event([&](const AppHandle&, const RunEvent& event) {
        if (std::holds_alternative<run_events::Window>(event)) order.push_back("run event");
      });
  made.builder.setup([&](App& app) -> Result<void> {
    EXPECT_TRUE(backend->window("main")->user_close());
    EXPECT_NE(backend->window("main"), nullptr);
    EXPECT_TRUE(find_webview_window(app.handle(), "main"));
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "run event"}));
}

TEST(CloseRequests, AnAnswerAfterTheRequestIsOverIsFatal) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::optional<window_events::CloseRequested> kept;
  made.builder.on_window_event([&](const WindowHandle&, const WindowEvent& event) {
    if (auto* close = std::get_if<window_events::CloseRequested>(&event)) {
      close->prevent_close();
      kept = *close;
    }
  });
  made.builder.setup([&](App&) -> Result<void> {
    backend->window("main")->user_close();
    kept->prevent_close();
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("close-request answer"),
            std::string::npos);
}

TEST(WindowEvents, ReachEveryHookForEveryWindow) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  std::vector<std::string> seen;
  made.builder.on_window_event([&](const WindowHandle& window, const WindowEvent& event) {
    seen.push_back(window.label() + ":" + event_name(event));
  });
  made.builder.setup([&](App& app) -> Result<void> {
    backend->window("main")->system_maximize();
    backend->window("second")->system_set_scale_factor(2.0);
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(
      std::move(made.builder),
      testing::context_with({testing::window_config("main"), testing::window_config("second")}));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"main:resized", "second:other"}));
}

}  // namespace
}  // namespace velmo
