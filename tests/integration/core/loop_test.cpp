#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/core/app_fixture.h"
#include "velmo/diag/fatal.h"

namespace velmo {
namespace {

TEST(EventLoopStart, CreatesConfiguredWindowsThenRunsSetUpOnce) {
  auto made = testing::make_builder();
  auto* backend = made.backend;
  int setups = 0;
  std::vector<std::string> windows_at_setup;
  made.builder.setup([&](App& app) -> Result<void> {
    ++setups;
    for (auto* window : backend->windows()) {
      windows_at_setup.push_back(window->label());
      EXPECT_TRUE(window->is_visible());
    }
    EXPECT_TRUE(app.handle().is_loop_thread());
    app.handle().exit(0);
    return {};
  });
  auto context = testing::context_with(
      {testing::window_config("main"), testing::window_config("later", /*create=*/false)});
  auto app = testing::build(std::move(made.builder), std::move(context));
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(windows_at_setup, std::vector<std::string>{"main"});
  auto* main = backend->window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->options().size, (platform::LogicalSize{850, 850}));
}

TEST(EventLoopStart, TheWebViewLoadsTheBaseAddressWithTheLocalDataFolder) {
  auto made = testing::make_builder();
  auto app = testing::build(std::move(made.builder));
  app->handle().exit(0);
  app->run();
  auto* webview = made.backend->webview("main");
  ASSERT_NE(webview, nullptr);
  EXPECT_EQ(webview->url(), "https://crm.example.com/");
  EXPECT_EQ(webview->options().data_directory, "/nonexistent/local-data");
  EXPECT_EQ(&webview->host(), made.backend->window("main"));
}

TEST(EventLoopStart, TheDefaultWindowIconIsUsedWhenItFits) {
  struct Case {
    std::size_t bytes;
    bool used;
  };
  for (const Case c : {Case{2 * 2 * 4, true}, Case{2 * 2 * 4 - 1, false}}) {
    auto made = testing::make_builder();
    auto context = testing::main_window_context();
    context.default_window_icon = platform::RgbaImage{std::vector<std::uint8_t>(c.bytes), 2, 2};
    auto app = testing::build(std::move(made.builder), std::move(context));
    app->handle().exit(0);
    app->run();
    auto* window = made.backend->window("main");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->options().icon.has_value(), c.used) << c.bytes;
  }
}

TEST(EventLoopStart, AWindowThatCannotBeCreatedIsFatal) {
  auto made = testing::make_builder();
  made.backend->fail_next_window("no display");
  bool set_up = false;
  made.builder.setup([&](App&) -> Result<void> {
    set_up = true;
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\nFailed to setup app: no display\n"), std::string::npos) << report;
  EXPECT_FALSE(set_up);
}

TEST(EventLoopStart, ASetUpErrorIsFatalWithItsText) {
  auto made = testing::make_builder();
  made.builder.setup([](App&) -> Result<void> { return fail(ErrorKind::setup, "tray refused"); });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\nFailed to setup app: error encountered during setup hook: "
                        "tray refused\n"),
            std::string::npos)
      << report;
}

TEST(EventLoopDispatch, AFatalFailureStopsTheLoopAndIsRethrownAfterTheTaskInHand) {
  auto made = testing::make_builder();
  std::vector<std::string> log;
  made.builder.setup([&](App& app) -> Result<void> {
    auto handle = app.handle();
    (void)handle.post([&] {
      log.push_back("failing task starts");
      fatal("handler broke");
    });
    (void)handle.post([&] { log.push_back("later task"); });
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  try {
    app->run();
    ADD_FAILURE() << "run returned";
  } catch (const FatalUnwind& unwind) {
    EXPECT_EQ(unwind.exit_code, 101);
  }
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\nhandler broke\n"), std::string::npos) << report;
  EXPECT_EQ(log, std::vector<std::string>{"failing task starts"});
}

TEST(EventLoopDispatch, AStrayExceptionIsReportedAndTreatedAsFatal) {
  auto made = testing::make_builder();
  made.builder.setup([](App&) -> Result<void> { throw std::runtime_error("bad cast"); });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("bad cast"), std::string::npos);
}

TEST(EventLoopDispatch, RunTwiceIsFatal) {
  auto made = testing::make_builder();
  auto app = testing::build(std::move(made.builder));
  app->handle().exit(0);
  EXPECT_EQ(app->run(), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace velmo
