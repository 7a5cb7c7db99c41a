#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {
namespace {

using platform::headless::HeadlessBackend;
using platform::headless::HeadlessWindow;
using testing::Case;

void run_cases(const ipc::CommandRegistry& registry, const AppHandle& app, std::string_view group,
               const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    testing::expect_answer(testing::call(registry, app, group, c.command, c.args), c);
  }
}

const std::vector<Case> fresh_window = {
    {"title", R"({"label": "main"})", true, R"("Orvanel")"},
    {"inner_size", R"({"label": "main"})", true, R"({"width": 850, "height": 850})"},
    // The headless frame is a title bar of 30 pixels above the client area.
    {"outer_size", R"({"label": "main"})", true, R"({"width": 850, "height": 880})"},
    {"outer_position", R"({"label": "main"})", true, R"({"x": 0, "y": 0})"},
    {"inner_position", R"({"label": "main"})", true, R"({"x": 0, "y": 30})"},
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
    // The system has said nothing of the theme, the monitors or the pointer yet.
    {"theme", R"({"label": "main"})", true, "null"},
    {"current_monitor", R"({"label": "main"})", true, "null"},
    {"primary_monitor", R"({"label": "main"})", true, "null"},
    {"available_monitors", R"({"label": "main"})", true, "[]"},
    {"monitor_from_point", R"({"label": "main", "x": 10, "y": 20.5})", true, "null"},
    {"activity_name", R"({"label": "main"})", true, "null"},
    {"scene_identifier", R"({"label": "main"})", true, "null"},
    {"get_all_windows", "{}", true, R"(["main"])"},
    // Without a label the calling web view's window is meant.
    {"title", "{}", true, R"("Orvanel")"},
};

TEST(WindowCommands, AnswerTheQueriesOfAFreshWindow) {
  testing::run_table("window", fresh_window);
}

// What the system or the user does to the window, then what the page reads of it.
struct Driven {
  std::string what;
  std::function<void(HeadlessBackend&, HeadlessWindow&, const AppHandle&)> drive;
  std::vector<Case> answers;
};

void PrintTo(const Driven& d, std::ostream* os) {
  *os << d.what;
}

class LiveWindow : public ::testing::TestWithParam<Driven> {};

TEST_P(LiveWindow, AnswersFromTheNativeWindowAtTheMomentOfTheCall) {
  testing::with_app(
      [](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& registry) {
        auto* window = backend.window("main");
        ASSERT_NE(window, nullptr);
        GetParam().drive(backend, *window, app);
        run_cases(registry, app, "window", GetParam().answers);
      });
}

const platform::MonitorInfo left_monitor{
    .name = "DP-1",
    .position = {0, 0},
    .size = {1920, 1080},
    .work_area_position = {0, 32},
    .work_area_size = {1920, 1048},
    .scale_factor = 1,
};
const platform::MonitorInfo right_monitor{
    .name = std::nullopt,
    .position = {1920, 0},
    .size = {2560, 1440},
    .work_area_position = {1920, 0},
    .work_area_size = {2560, 1440},
    .scale_factor = 2,
    .primary = true,
};
const std::string left_json =
    R"({"name": "DP-1", "scaleFactor": 1.0, "position": {"x": 0, "y": 0},
        "size": {"width": 1920, "height": 1080},
        "workArea": {"position": {"x": 0, "y": 32}, "size": {"width": 1920, "height": 1048}}})";
const std::string right_json =
    R"({"name": null, "scaleFactor": 2.0, "position": {"x": 1920, "y": 0},
        "size": {"width": 2560, "height": 1440},
        "workArea": {"position": {"x": 1920, "y": 0}, "size": {"width": 2560, "height": 1440}}})";

const std::string main_label = R"({"label": "main"})";

INSTANTIATE_TEST_SUITE_P(
    WindowCommands, LiveWindow,
    ::testing::Values(Driven{"renamed",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.set_title("Accounts - Orvanel");
                             },
                             {{"title", main_label, true, R"("Accounts - Orvanel")"}}},
                      Driven{"moved to a display of scale 2",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.system_set_scale_factor(2.0);
                             },
                             {
                                 {"scale_factor", main_label, true, "2.0"},
                                 {"inner_size", main_label, true,
                                  R"({"width": 1700, "height": 1700})"},
                                 {"outer_size", main_label, true,
                                  R"({"width": 1700, "height": 1730})"},
                             }},
                      Driven{"maximised",
                             [](auto&, HeadlessWindow& window, auto&) { window.system_maximize(); },
                             {
                                 {"is_maximized", main_label, true, "true"},
                                 {"is_minimized", main_label, true, "false"},
                             }},
                      // The definition made it windowed; the window is what counts.
                      Driven{"made fullscreen after creation",
                             [](auto&, HeadlessWindow& window, auto&) {
                               ASSERT_TRUE(window.set_fullscreen(true));
                             },
                             {{"is_fullscreen", main_label, true, "true"}}},
                      // The core is not told: the answer must still come from the window itself.
                      Driven{"minimised behind the core's back",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.system_minimize(false);
                             },
                             {
                                 {"is_minimized", main_label, true, "true"},
                                 {"is_focused", main_label, true, "false"},
                             }},
                      Driven{"hidden through its handle",
                             [](auto&, auto&, const AppHandle& app) {
                               ASSERT_TRUE(app.webview("main")->window().hide());
                             },
                             {
                                 {"is_visible", main_label, true, "false"},
                                 {"is_focused", main_label, true, "false"},
                             }},
                      Driven{"another program in front",
                             [](HeadlessBackend& backend, auto&, auto&) {
                               backend.other_program_takes_foreground();
                             },
                             {
                                 {"is_focused", main_label, true, "false"},
                                 {"is_visible", main_label, true, "true"},
                             }},
                      Driven{"back in front",
                             [](HeadlessBackend& backend, HeadlessWindow& window, auto&) {
                               backend.other_program_takes_foreground();
                               window.request_foreground();
                             },
                             {{"is_focused", main_label, true, "true"}}},
                      Driven{"moved",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.system_move({-40, 200});
                             },
                             {
                                 {"outer_position", main_label, true, R"({"x": -40, "y": 200})"},
                                 {"inner_position", main_label, true, R"({"x": -40, "y": 230})"},
                             }},
                      Driven{"dark theme",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.system_set_theme(platform::Theme::dark);
                             },
                             {{"theme", main_label, true, R"("dark")"}}},
                      Driven{"light theme",
                             [](auto&, HeadlessWindow& window, auto&) {
                               window.system_set_theme(platform::Theme::light);
                             },
                             {{"theme", main_label, true, R"("light")"}}},
                      Driven{"pointer known",
                             [](HeadlessBackend& backend, auto&, auto&) {
                               backend.set_cursor_position(platform::PhysicalPosition{-5, 1200});
                             },
                             {{"cursor_position", main_label, true, R"({"x": -5, "y": 1200})"}}},
                      Driven{
                          "two monitors, the window on the right one",
                          [](HeadlessBackend& backend, HeadlessWindow& window, auto&) {
                            backend.set_monitors({left_monitor, right_monitor});
                            window.system_move({2000, 100});
                          },
                          {
                              {"current_monitor", main_label, true, right_json},
                              {"primary_monitor", main_label, true, right_json},
                              {"available_monitors", main_label, true,
                               "[" + left_json + "," + right_json + "]"},
                              {"monitor_from_point", R"({"label": "main", "x": 0, "y": 0})", true,
                               left_json},
                              // The right and bottom edges belong to the next monitor or to none.
                              {"monitor_from_point", R"({"label": "main", "x": 1920, "y": 5})",
                               true, right_json},
                              {"monitor_from_point", R"({"label": "main", "x": 100, "y": 1080})",
                               true, "null"},
                              {"monitor_from_point",
                               R"({"label": "main", "x": 1919.5, "y": 1079.5})", true, left_json},
                              {"monitor_from_point", R"({"label": "main", "x": -1, "y": 0})", true,
                               "null"},
                          }},
                      Driven{"monitors with none flagged primary",
                             [](HeadlessBackend& backend, auto&, auto&) {
                               auto unflagged = right_monitor;
                               unflagged.primary = false;
                               backend.set_monitors({left_monitor, unflagged});
                             },
                             {
                                 {"primary_monitor", main_label, true, left_json},
                                 {"current_monitor", main_label, true, left_json},
                             }},
                      Driven{"straddling no monitor",
                             [](HeadlessBackend& backend, HeadlessWindow& window, auto&) {
                               backend.set_monitors({left_monitor});
                               window.system_move({5000, 5000});
                             },
                             {{"current_monitor", main_label, true, "null"}}}),
    [](const ::testing::TestParamInfo<Driven>& info) {
      std::string name;
      bool upper = true;
      for (char c : info.param.what) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
      }
      return name;
    });

TEST(WindowCommands, TitleBarToggleMaximisesAndRestores) {
  testing::with_app(
      [](const AppHandle& app, HeadlessBackend&, const ipc::CommandRegistry& registry) {
        run_cases(registry, app, "window",
                  {
                      {"internal_toggle_maximize", main_label, true, "null"},
                      {"is_maximized", main_label, true, "true"},
                      {"internal_toggle_maximize", main_label, true, "null"},
                      {"is_maximized", main_label, true, "false"},
                  });
      });
}

// Settings only the definition records come from it; whatever the window itself can tell comes
// from the window, even where the definition says otherwise.
TEST(WindowCommands, DefinitionSettingsJoinTheLiveState) {
  auto facts = testing::test_facts();
  facts.windows[0].title = "Defined";
  facts.windows[0].size = {640, 480};
  facts.windows[0].resizable = false;
  testing::run_table("window",
                     {
                         {"title", main_label, true, R"("Orvanel")"},
                         {"inner_size", main_label, true, R"({"width": 850, "height": 850})"},
                         {"is_resizable", main_label, true, "false"},
                         // Not resizable means not maximisable, and the title bar leaves it be.
                         {"is_maximizable", main_label, true, "false"},
                         {"internal_toggle_maximize", main_label, true, "null"},
                         {"is_maximized", main_label, true, "false"},
                     },
                     std::move(facts));
}

TEST(WindowCommands, RefuseUnknownWindowsBadArgumentsAndWhatThePlatformCannotTell) {
  testing::run_table(
      "window",
      {
          {"title", R"({"label": "other"})", false, "window not found"},
          {"title", R"({"label": "Main"})", false, "window not found"},
          {"title", R"({"label": 5})", false,
           "invalid args `label` for command `title`: invalid type: integer `5`, expected a "
           "string"},
          {"monitor_from_point", R"({"label": "main", "x": 1})", false,
           "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
           "required key y"},
          {"monitor_from_point", R"({"label": "main", "x": "1", "y": 2})", false,
           "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
           "expected f64"},
          {"cursor_position", main_label, false,
           "the cursor position is not available on this platform"},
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
           "a string"},
      });
}

// Windows made after start-up count as much as the defined one; the list runs oldest first,
// not by label, and a window's queries reach its own native.
TEST(WindowCommands, EveryLiveWindowIsListedAndReachable) {
  testing::with_app([](const AppHandle& app, HeadlessBackend& backend,
                       const ipc::CommandRegistry& registry) {
    for (const char* label : {"zeta", "alpha"}) {
      auto config = velmo::testing::window_config(label);
      config.window.title = std::string("Window ") + label;
      config.window.size = {300, 200};
      ASSERT_TRUE(app.create_window(config));
    }
    backend.window("alpha")->system_maximize();
    run_cases(registry, app, "window",
              {
                  {"get_all_windows", "{}", true, R"(["main", "zeta", "alpha"])"},
                  {"title", R"({"label": "zeta"})", true, R"("Window zeta")"},
                  {"inner_size", R"({"label": "alpha"})", true, R"({"width": 300, "height": 200})"},
                  {"is_maximized", R"({"label": "alpha"})", true, "true"},
                  {"is_maximized", R"({"label": "zeta"})", true, "false"},
                  // The newest window took the foreground.
                  {"is_focused", R"({"label": "alpha"})", true, "true"},
                  {"is_focused", main_label, true, "false"},
              });
    run_cases(
        registry, app, "webview",
        {
            {"get_all_webviews", "{}", true,
             R"([{"label": "alpha", "windowLabel": "alpha"},
                       {"label": "main", "windowLabel": "main"},
                       {"label": "zeta", "windowLabel": "zeta"}])"},
            {"webview_size", R"({"label": "zeta"})", true, R"({"width": 300, "height": 200})"},
        });
  });
}

TEST(WindowCommands, GoneWindowsAreNotListedNorFound) {
  testing::with_app(
      [](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& registry) {
        auto webview = app.webview("main");
        ASSERT_TRUE(webview);
        const WindowHandle window = webview->window();
        backend.window("main")->destroy();
        EXPECT_EQ(app.native_window(window), nullptr);
        EXPECT_TRUE(app.windows().empty());
        ipc::Invocation call{
            "window", "get_all_windows", nlohmann::json::object(), {}, window, *webview, app};
        std::optional<nlohmann::json> answer;
        ipc::Responder responder([&](bool ok, nlohmann::json value) {
          EXPECT_TRUE(ok);
          answer = std::move(value);
        });
        ASSERT_TRUE(registry.find("window")->handle(call, responder));
        EXPECT_EQ(answer, nlohmann::json::array());
      });
}

// A query from another thread is carried out on the loop thread and answered from there; off
// the loop no native window is handed out.
TEST(WindowCommands, CallsFromAnotherThreadAreAnsweredOnTheLoop) {
  auto made = velmo::testing::make_builder();
  ipc::CommandRegistry registry;
  register_builtin_commands(registry, testing::test_facts());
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
    EXPECT_NE(handle.native_window(webview->window()), nullptr);
    std::thread worker([&] {
      EXPECT_EQ(handle.native_window(webview->window()), nullptr);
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
