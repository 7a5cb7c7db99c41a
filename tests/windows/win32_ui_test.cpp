// The Win32 event loop and windows under Wine, on a display of their own.

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "velmo/platform/win32/backend/win32_loop.h"
#include "velmo/platform/win32/backend/win32_window.h"

namespace velmo::platform::win32 {
namespace {

std::unique_ptr<Win32Loop> make_loop() {
  auto loop = Win32Loop::create();
  EXPECT_TRUE(loop) << (loop ? "" : loop.error().message);
  return loop ? std::move(*loop) : nullptr;
}

TEST(Win32Loop, APostFromAnotherThreadRunsOnTheLoopInOrder) {
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  std::vector<int> order;
  DWORD ran_on = 0;
  bool was_loop_thread = false;
  std::thread poster([&] {
    EXPECT_FALSE(loop->is_loop_thread());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(loop->post([&, i] { order.push_back(i); }));
    }
    ASSERT_TRUE(loop->post([&] {
      ran_on = ::GetCurrentThreadId();
      was_loop_thread = loop->is_loop_thread();
      loop->quit_when_idle(7);
    }));
  });
  poster.join();
  EXPECT_EQ(loop->run(), 7);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ran_on, ::GetCurrentThreadId());
  EXPECT_TRUE(was_loop_thread);
  // The loop has ended: a post is refused and its task destroyed unrun.
  bool ran_late = false;
  EXPECT_FALSE(loop->post([&] { ran_late = true; }));
  EXPECT_FALSE(ran_late);
}

TEST(Win32Loop, StopLeavesQueuedTasksUnrun) {
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  int ran = 0;
  ASSERT_TRUE(loop->post([&] {
    ++ran;
    loop->stop(3);
  }));
  ASSERT_TRUE(loop->post([&] { ++ran; }));
  EXPECT_EQ(loop->run(), 3);
  EXPECT_EQ(ran, 1);
}

struct WindowCase {
  const char* name;
  WindowOptions options;
};

WindowOptions main_like() {
  WindowOptions options;
  options.label = "main";
  options.title = "Orvanel";
  options.size = {850, 850};
  options.min_size = LogicalSize{850, 640};
  options.center = true;
  options.visible = true;
  return options;
}

TEST(Win32Window, ClientSizeMinimumAndCentringAt96Dpi) {
  auto made = Win32Window::create(main_like(), {});
  ASSERT_TRUE(made) << made.error().message;
  Win32Window& window = **made;
  EXPECT_EQ(window.scale_factor(), 1.0);
  EXPECT_EQ(window.inner_size(), (PhysicalSize{850, 850}));
  EXPECT_EQ(window.title(), "Orvanel");

  // Centred on the work area of its monitor, by its frame.
  const auto monitor = window.current_monitor();
  ASSERT_TRUE(monitor);
  const auto outer = window.outer_position();
  ASSERT_TRUE(outer);
  const PhysicalSize frame = window.outer_size();
  const int expected_x =
      monitor->work_area_position.x +
      (static_cast<int>(monitor->work_area_size.width) - static_cast<int>(frame.width)) / 2;
  const int expected_y =
      monitor->work_area_position.y +
      (static_cast<int>(monitor->work_area_size.height) - static_cast<int>(frame.height)) / 2;
  EXPECT_NEAR(outer->x, expected_x, 1);
  EXPECT_NEAR(outer->y, expected_y, 1);

  // Made smaller than its minimum, it keeps the minimum client size.
  ::SetWindowPos(window.handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  const PhysicalSize shrunk = window.inner_size();
  EXPECT_EQ(shrunk.width, 850u);
  EXPECT_EQ(shrunk.height, 640u);
}

TEST(Win32Window, ShowHideMinimiseAndTitle) {
  WindowOptions options = main_like();
  options.visible = false;
  options.title = "Ünïcode 标题";
  auto made = Win32Window::create(options, {});
  ASSERT_TRUE(made) << made.error().message;
  Win32Window& window = **made;
  EXPECT_FALSE(window.is_visible());
  EXPECT_EQ(window.title(), "Ünïcode 标题");
  window.show(false);
  EXPECT_TRUE(window.is_visible());
  ASSERT_TRUE(window.minimize());
  EXPECT_TRUE(window.is_minimized());
  window.unminimize();
  EXPECT_FALSE(window.is_minimized());
  window.hide();
  EXPECT_FALSE(window.is_visible());
  window.set_title("again");
  EXPECT_EQ(window.title(), "again");
}

TEST(Win32Window, DestroyRaisesDestroyedOnce) {
  int destroyed = 0;
  WindowCallbacks callbacks;
  callbacks.on_destroyed = [&] { ++destroyed; };
  auto made = Win32Window::create(main_like(), std::move(callbacks));
  ASSERT_TRUE(made) << made.error().message;
  (*made)->destroy();
  (*made)->destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE((*made)->is_visible());
}

}  // namespace
}  // namespace velmo::platform::win32
