/*
 * Calls show, hide, unminimize and set_focus through a window handle and compares the outcome with
 * a headless native window that the tests can also change from the system's side. Most bodies run
 * inside the set-up callback, on the loop's own thread while the loop is held up: calls made there
 * act at once, while calls from another thread are queued. The helper builds a new app for each
 * run and asks it to exit after the body, so no window state carries over from one run to the
 * next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/integration/core/app_fixture.h"

namespace velmo {
namespace {

using platform::headless::HeadlessBackend;
using platform::headless::HeadlessWindow;

// Runs `body` inside set-up with the window "main", then exits.
void with_main_window(const std::function<void(const AppHandle&, const WindowHandle&,
                                               HeadlessWindow&, HeadlessBackend&)>& body) {
  auto made = testing::make_builder();
  // Copied out before the builder is moved into the app below, because the callback still needs
  // the backend then.
  auto* backend = made.backend;
  // The callback holds references to this function's locals, which works because run() returns
  // before they go out of scope.
  made.builder.setup([&](App& app) -> Result<void> {
    auto found = find_webview_window(app.handle(), "main");
    EXPECT_TRUE(found);
    // A missing window is recorded and the body skipped, so exit() is still reached. ASSERT_TRUE
    // cannot stand here, since it returns nothing from a lambda that must return a Result.
    if (found) body(app.handle(), found->window, *backend->window("main"), *backend);
    // An ASSERT failing in the body returns from the body alone, so this still ends the loop.
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

TEST(WindowCommands, OnTheLoopThreadTakeEffectBeforeTheyReturn) {
  with_main_window(
      [](const AppHandle&, const WindowHandle& window, HeadlessWindow& native, HeadlessBackend&) {
        ASSERT_TRUE(window.hide());
        // Nothing is pumped between the call and the checks, so both the native window and the
        // core's own state must already have changed.
        EXPECT_FALSE(native.is_visible());
        EXPECT_FALSE(window.state().visible);
        ASSERT_TRUE(window.show());
        EXPECT_TRUE(native.is_visible());
        native.system_minimize();
        ASSERT_TRUE(window.unminimize());
        EXPECT_FALSE(native.is_minimized());
      });
}

TEST(WindowCommands, FromAnotherThreadAreQueuedAndNotWaitedFor) {
  with_main_window([](const AppHandle& app, const WindowHandle& window, HeadlessWindow& native,
                      HeadlessBackend&) {
    // Starts as a failure, so that the check below passes only if the thread stored the result of
    // hide().
    Result<void> sent = fail(ErrorKind::runtime, "not sent");
    bool visible_when_returned = false;
    std::thread other([&] {
      sent = window.hide();
      visible_when_returned = native.is_visible();  // the loop is blocked in this set-up
    });
    // If hide() waited for the loop, this join would never return, because this thread is the one
    // that runs it. The join also makes the thread's plain variables ready to read.
    other.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(visible_when_returned);
    EXPECT_TRUE(native.is_visible()) << "not carried out until the loop takes it";
    // Queued behind the command, so it sees the result.
    ASSERT_TRUE(app.post([&native] { EXPECT_FALSE(native.is_visible()); }));
  });
}

TEST(WindowCommands, FailOnceTheLoopHasEnded) {
  auto made = testing::make_builder();
  // Carries the handle out of set-up, so it can be used after run() has returned.
  std::optional<WindowHandle> kept;
  made.builder.setup([&](App& app) -> Result<void> {
    kept = find_webview_window(app.handle(), "main")->window;
    app.handle().exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  ASSERT_EQ(app->run(), 0);
  ASSERT_TRUE(kept);
  // From another thread the commands would have to be queued, and no loop is left to take them, so
  // each must report failure.
  std::thread other([&] {
    EXPECT_FALSE(kept->show());
    EXPECT_FALSE(kept->hide());
    EXPECT_FALSE(kept->unminimize());
    EXPECT_FALSE(kept->set_focus());
  });
  other.join();
}

TEST(WindowCommands, ShowAndHideDoNothingWhenAlreadyInThatState) {
  with_main_window(
      [](const AppHandle&, const WindowHandle& window, HeadlessWindow& native, HeadlessBackend&) {
        (void)window.show();
        EXPECT_EQ(native.show_calls(), 0) << "already visible";
        (void)window.hide();
        (void)window.hide();
        // Two calls to hide() reach the native window once, as the second finds it already hidden.
        EXPECT_EQ(native.hide_calls(), 1);
      });
}

TEST(WindowCommands, ShowBringsAMaximisedWindowBackMaximised) {
  with_main_window(
      [](const AppHandle&, const WindowHandle& window, HeadlessWindow& native, HeadlessBackend&) {
        // Unlike system_minimize() without its argument, this reaches the core's state, as the
        // next check shows.
        native.system_maximize();
        EXPECT_TRUE(window.state().maximized);
        (void)window.hide();
        (void)window.show();
        EXPECT_TRUE(native.shown_maximized());
      });
}

TEST(WindowCommands, UnminimizeReadsTheSystemsStateFirst) {
  with_main_window(
      [](const AppHandle&, const WindowHandle& window, HeadlessWindow& native, HeadlessBackend&) {
        native.system_minimize();  // the core has not heard of it
        // The stale state still says false. If unminimize() went by it, the call would do nothing
        // and the window would stay minimised.
        EXPECT_FALSE(window.state().minimized);
        (void)window.unminimize();
        EXPECT_FALSE(native.is_minimized());
        EXPECT_FALSE(window.state().minimized);
      });
}

TEST(WindowCommands, SetFocusActsOnlyOnAVisibleUnminimisedWindowBehindOthers) {
  struct Case {
    const char* name;
    bool hidden;
    bool minimized;
    bool behind;
    // Foreground requests that a single set_focus() may cause.
    int requests;
  };
  // Each row expecting 0 differs from the first in one flag, so that flag alone must hold the
  // request back.
  const Case cases[] = {
      {"behind others", false, false, true, 1},
      {"already in front", false, false, false, 0},
      {"hidden", true, false, true, 0},
      {"minimised", false, true, true, 0},
  };
  for (const auto& c : cases) {
    with_main_window([&](const AppHandle&, const WindowHandle& window, HeadlessWindow& native,
                         HeadlessBackend& backend) {
      if (c.hidden) (void)window.hide();
      if (c.minimized) native.system_minimize(/*tell_core=*/true);
      if (c.behind) backend.other_program_takes_foreground();
      // Counted after the window is prepared, so that requests made on the way there are left out.
      const int before = native.foreground_requests();
      (void)window.set_focus();
      EXPECT_EQ(native.foreground_requests() - before, c.requests) << c.name;
    });
  }
}

TEST(WindowCommands, ARefusedFocusRequestIsNotRepeatedByTheCore) {
  with_main_window([](const AppHandle&, const WindowHandle& window, HeadlessWindow& native,
                      HeadlessBackend& backend) {
    backend.other_program_takes_foreground();
    native.refuse_foreground(1);
    (void)window.set_focus();
    // A repeated attempt after the refusal would make this 2.
    EXPECT_EQ(native.foreground_requests(), 1);
    EXPECT_FALSE(native.is_foreground());
  });
}

TEST(WindowCommands, ForADestroyedWindowAreDroppedAndStillSucceed) {
  with_main_window(
      [](const AppHandle&, const WindowHandle& window, HeadlessWindow& native, HeadlessBackend&) {
        native.destroy();
        // Success does not mean that a window changed. The loop still exists here, in contrast to
        // the test where it has ended and the same calls fail.
        EXPECT_TRUE(window.show());
        EXPECT_TRUE(window.hide());
        EXPECT_TRUE(window.unminimize());
        EXPECT_TRUE(window.set_focus());
      });
}

}  // namespace
}  // namespace velmo
