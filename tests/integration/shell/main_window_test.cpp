#include "src/lib/main_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "src/lib/window_events.h"
#include "tests/integration/core/app_fixture.h"

namespace orvanel {
namespace {

using velmo::platform::headless::HeadlessBackend;
using velmo::platform::headless::HeadlessWindow;

// Runs `body` in set-up of an application with the shell's window-event hook.
void in_setup(velmo::Context context,
              const std::function<void(const velmo::AppHandle&, HeadlessBackend&)>& body) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  made.builder.on_window_event(on_window_event);
  made.builder.setup([&](velmo::App& app) -> velmo::Result<void> {
    body(app.handle(), *backend);
    app.handle().exit(0);
    return {};
  });
  auto app = velmo::testing::build(std::move(made.builder), std::move(context));
  EXPECT_EQ(app->run(), 0);
}

struct Before {
  const char* name;
  std::function<void(HeadlessWindow&, HeadlessBackend&)> arrange;
};

TEST(RaiseMainWindow, LeavesTheWindowVisibleRestoredAndInFront) {
  const Before rows[] = {
      {"hidden (closed to the tray)", [](HeadlessWindow& w, HeadlessBackend&) { w.user_close(); }},
      {"hidden while minimised",
       [](HeadlessWindow& w, HeadlessBackend&) {
         w.system_minimize();
         w.user_close();
       }},
      {"visible and minimised", [](HeadlessWindow& w, HeadlessBackend&) { w.system_minimize(); }},
      {"visible, behind other windows",
       [](HeadlessWindow&, HeadlessBackend& b) { b.other_program_takes_foreground(); }},
  };
  for (const auto& row : rows) {
    in_setup(velmo::testing::main_window_context(),
             [&](const velmo::AppHandle& app, HeadlessBackend& backend) {
               auto& window = *backend.window("main");
               row.arrange(window, backend);
               raise_main_window(app);
               EXPECT_TRUE(window.is_visible()) << row.name;
               EXPECT_FALSE(window.is_minimized()) << row.name;
               EXPECT_TRUE(window.is_foreground()) << row.name;
               EXPECT_FALSE(window.destroyed()) << row.name;
             });
  }
}

TEST(RaiseMainWindow, ChangesNothingOnAWindowAlreadyInFront) {
  in_setup(velmo::testing::main_window_context(),
           [](const velmo::AppHandle& app, HeadlessBackend& backend) {
             auto& window = *backend.window("main");
             ASSERT_TRUE(window.is_foreground());
             raise_main_window(app);
             EXPECT_EQ(window.show_calls(), 0);
             EXPECT_EQ(window.foreground_requests(), 0);
             EXPECT_TRUE(window.is_visible());
             EXPECT_TRUE(window.is_foreground());
           });
}

TEST(RaiseMainWindow, DoesNothingWithoutTheWindowMain) {
  in_setup(velmo::testing::context_with({velmo::testing::window_config("Main")}),
           [](const velmo::AppHandle& app, HeadlessBackend& backend) {
             auto& other = *backend.window("Main");
             other.user_close();
             backend.other_program_takes_foreground();
             raise_main_window(app);
             EXPECT_FALSE(other.is_visible());
             EXPECT_EQ(other.foreground_requests(), 0);
           });
}

TEST(GetMainWindow, FindsOnlyTheExactLabelOnAWebViewWindow) {
  struct Scenario {
    const char* name;
    std::vector<std::string> windows;  // each with its own web view of the same label
    std::vector<std::pair<std::string, std::string>> extra_webviews;  // {host, label}
    bool found;
  };
  const Scenario scenarios[] = {
      {"the window main", {"main"}, {}, true},
      {"main among others", {"settings", "main"}, {}, true},
      {"label Main", {"Main"}, {}, false},
      {"label with a trailing space", {"main "}, {}, false},
      {"no window", {}, {}, false},
      {"web view main hosted by a window of another label", {"other"}, {{"other", "main"}}, false},
      {"main also hosting a web view of another label", {"main"}, {{"main", "side"}}, false},
  };
  for (const auto& s : scenarios) {
    std::vector<velmo::WindowConfig> windows;
    for (const auto& label : s.windows) windows.push_back(velmo::testing::window_config(label));
    in_setup(
        velmo::testing::context_with(windows), [&](const velmo::AppHandle& app, HeadlessBackend&) {
          for (const auto& [host, label] : s.extra_webviews) {
            auto window = app.webview(host)->window();
            ASSERT_TRUE(app.add_webview(window, label, velmo::AppAddress{"index.html"})) << s.name;
          }
          const auto main = get_main_window(app);
          EXPECT_EQ(main.has_value(), s.found) << s.name;
          if (main) {
            EXPECT_EQ(main->window.label(), "main");
            EXPECT_EQ(main->webview.label(), "main");
          }
        });
  }
}

}  // namespace
}  // namespace orvanel
