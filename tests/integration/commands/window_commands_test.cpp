#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {
namespace {

using testing::Case;

const std::vector<Case> fresh_window = {
    {"title", R"({"label": "main"})", true, R"("Orvanel")"},
    {"inner_size", R"({"label": "main"})", true, R"({"width": 850, "height": 850})"},
    {"outer_size", R"({"label": "main"})", true, R"({"width": 850, "height": 850})"},
    {"scale_factor", R"({"label": "main"})", true, "1.0"},
    {"is_visible", R"({"label": "main"})", true, "true"},
    {"is_focused", R"({"label": "main"})", true, "true"},
    {"is_minimized", R"({"label": "main"})", true, "false"},
    {"is_maximized", R"({"label": "main"})", true, "false"},
    {"is_fullscreen", R"({"label": "main"})", true, "false"},
    {"is_decorated", R"({"label": "main"})", true, "true"},
    {"is_resizable", R"({"label": "main"})", true, "true"},
    {"is_maximizable", R"({"label": "main"})", true, "true"},
    {"is_minimizable", R"({"label": "main"})", true, "true"},
    {"is_closable", R"({"label": "main"})", true, "true"},
    {"is_enabled", R"({"label": "main"})", true, "true"},
    {"is_always_on_top", R"({"label": "main"})", true, "false"},
    {"theme", R"({"label": "main"})", true, "null"},
    {"activity_name", R"({"label": "main"})", true, "null"},
    {"scene_identifier", R"({"label": "main"})", true, "null"},
    {"current_monitor", R"({"label": "main"})", true, "null"},
    {"primary_monitor", R"({"label": "main"})", true, "null"},
    {"available_monitors", R"({"label": "main"})", true, "[]"},
    {"monitor_from_point", R"({"label": "main", "x": 10, "y": 20.5})", true, "null"},
    {"get_all_windows", "{}", true, R"(["main"])"},
    // Without a label the calling web view's window is meant.
    {"title", "{}", true, R"("Orvanel")"},
};

TEST(WindowCommands, AnswerTheQueriesOfAFreshWindow) {
  testing::run_table("window", fresh_window);
}

TEST(WindowCommands, ReadTheSystemStateAtTheMomentOfTheCall) {
  testing::with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
                       const ipc::CommandRegistry& registry) {
    auto* window = backend.window("main");
    window->system_set_scale_factor(2.0);
    window->system_maximize();
    window->system_minimize();
    backend.other_program_takes_foreground();
    const std::vector<Case> cases = {
        {"inner_size", R"({"label": "main"})", true, R"({"width": 1700, "height": 1700})"},
        {"scale_factor", R"({"label": "main"})", true, "2.0"},
        {"is_minimized", R"({"label": "main"})", true, "true"},
        {"is_maximized", R"({"label": "main"})", true, "true"},
        {"is_focused", R"({"label": "main"})", true, "false"},
    };
    for (const auto& c : cases)
      testing::expect_answer(testing::call(registry, app, "window", c.command, c.args), c);
  });
}

TEST(WindowCommands, AnswerFromTheDefinitionWhenNoNativeIsReachable) {
  auto facts = testing::test_facts(nullptr);
  facts.windows[0].title = "Defined";
  facts.windows[0].size = {640, 480};
  facts.windows[0].resizable = false;
  testing::run_table(
      "window",
      {
          {"title", R"({"label": "main"})", true, R"("Defined")"},
          {"inner_size", R"({"label": "main"})", true, R"({"width": 640, "height": 480})"},
          {"is_visible", R"({"label": "main"})", true, "true"},
          {"is_focused", R"({"label": "main"})", true, "false"},
          {"is_resizable", R"({"label": "main"})", true, "false"},
          // Not resizable means not maximisable.
          {"is_maximizable", R"({"label": "main"})", true, "false"},
      },
      std::move(facts));
}

TEST(WindowCommands, RefuseUnknownWindowsBadArgumentsAndWhatThePlatformCannotTell) {
  testing::run_table(
      "window",
      {
          {"title", R"({"label": "other"})", false, "window not found"},
          {"title", R"({"label": 5})", false,
           "invalid args `label` for command `title`: invalid type: integer `5`, expected a "
           "string"},
          {"monitor_from_point", R"({"label": "main", "x": 1})", false,
           "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
           "required key y"},
          {"monitor_from_point", R"({"label": "main", "x": "1", "y": 2})", false,
           "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
           "expected "
           "f64"},
          {"inner_position", R"({"label": "main"})", false,
           "the window position is not available on this platform"},
          {"outer_position", R"({"label": "main"})", false,
           "the window position is not available on this platform"},
          {"cursor_position", R"({"label": "main"})", false,
           "the cursor position is not available on this platform"},
          {"internal_toggle_maximize", R"({"label": "main"})", false,
           "maximising a window is not available on this platform"},
      });
}

TEST(WebviewCommands, AnswerTheQueriesOfTheMainWebView) {
  testing::run_table(
      "webview",
      {
          {"get_all_webviews", "{}", true, R"([{"label": "main", "windowLabel": "main"}])"},
          {"webview_position", R"({"label": "main"})", true, R"({"x": 0, "y": 0})"},
          {"webview_size", R"({"label": "main"})", true, R"({"width": 850, "height": 850})"},
          {"webview_size", "{}", true, R"({"width": 850, "height": 850})"},
          {"internal_toggle_devtools", "{}", true, "null"},
          {"webview_size", R"({"label": "other"})", false, "webview not found"},
          {"webview_position", R"({"label": null})", true, R"({"x": 0, "y": 0})"},
          {"webview_position", R"({"label": []})", false,
           "invalid args `label` for command `webview_position`: invalid type: sequence, expected "
           "a "
           "string"},
      });
}

TEST(WindowCommands, GoneWindowsAreNotListedNorFound) {
  testing::with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
                       const ipc::CommandRegistry& registry) {
    auto webview = app.webview("main");
    ASSERT_TRUE(webview);
    ipc::Invocation call{"window", "get_all_windows", nlohmann::json::object(),
                         {},       webview->window(), *webview,
                         app};
    backend.window("main")->destroy();
    std::optional<nlohmann::json> answer;
    ipc::Responder responder([&](bool ok, nlohmann::json value) {
      EXPECT_TRUE(ok);
      answer = std::move(value);
    });
    ASSERT_TRUE(registry.find("window")->handle(call, responder));
    EXPECT_EQ(answer, nlohmann::json::array());
  });
}

}  // namespace
}  // namespace velmo::commands

namespace velmo::commands {
namespace {

// A query from another thread is carried out on the loop thread and answered from there.
TEST(WindowCommands, CallsFromAnotherThreadAreAnsweredOnTheLoop) {
  auto made = velmo::testing::make_builder();
  ipc::CommandRegistry registry;
  register_builtin_commands(registry, testing::test_facts(made.backend));
  struct Seen {
    std::mutex mutex;
    bool answered = false;
    bool on_loop = false;
    nlohmann::json value;
  };
  auto seen = std::make_shared<Seen>();
  made.builder.setup([&](App& app) -> Result<void> {
    AppHandle handle = app.handle();
    auto webview = handle.webview("main");
    EXPECT_TRUE(webview);
    std::thread worker([&] {
      ipc::Invocation call{
          "window", "inner_size",      nlohmann::json::parse(R"({"label": "main"})"),
          {},       webview->window(), *webview,
          handle};
      ipc::Responder responder([seen, handle](bool ok, nlohmann::json value) {
        std::lock_guard lock(seen->mutex);
        seen->answered = ok;
        seen->on_loop = handle.is_loop_thread();
        seen->value = std::move(value);
      });
      EXPECT_TRUE(registry.find("window")->handle(call, responder));
    });
    worker.join();
    std::lock_guard lock(seen->mutex);
    EXPECT_FALSE(seen->answered);  // queued behind this set-up
    handle.exit(0);
    return {};
  });
  auto app = velmo::testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_TRUE(seen->answered);
  EXPECT_TRUE(seen->on_loop);
  EXPECT_EQ(seen->value, nlohmann::json::parse(R"({"width": 850, "height": 850})"));
}

}  // namespace
}  // namespace velmo::commands
