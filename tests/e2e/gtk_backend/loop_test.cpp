#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "velmo/platform/gtk/gtk_backend.h"

namespace velmo::platform {
namespace {

std::unique_ptr<EventLoop> make_loop(Backend& backend) {
  auto loop = backend.create_event_loop();
  EXPECT_TRUE(loop.has_value()) << (loop ? "" : loop.error().message);
  return loop ? std::move(*loop) : nullptr;
}

TEST(GtkLoop, TasksFromOtherThreadsRunOnTheLoopThreadInPostingOrder) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop->is_loop_thread());

  std::vector<int> seen;
  std::atomic<bool> all_on_loop_thread = true;
  std::thread poster([&] {
    EXPECT_FALSE(loop->is_loop_thread());
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(loop->post([&, i] {
        if (!loop->is_loop_thread()) all_on_loop_thread = false;
        seen.push_back(i);
      }));
    }
    ASSERT_TRUE(loop->post([&] { loop->quit_when_idle(7); }));
  });
  const int code = loop->run();
  poster.join();

  EXPECT_EQ(code, 7);
  EXPECT_TRUE(all_on_loop_thread);
  ASSERT_EQ(seen.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
}

TEST(GtkLoop, PostBeforeRunIsKeptUntilTheLoopRuns) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  bool ran = false;
  ASSERT_TRUE(loop->post([&] { ran = true; }));
  ASSERT_TRUE(loop->post([&] { loop->quit_when_idle(0); }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop->run(), 0);
  EXPECT_TRUE(ran);
}

TEST(GtkLoop, StopEndsAtOnceAndLaterPostsFailWithoutRunningTheTask) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);

  auto dropped = std::make_shared<int>(0);
  bool late_task_ran = false;
  ASSERT_TRUE(loop->post([&] { loop->stop(3); }));
  // Queued behind the stop: never runs, and its captures are released.
  ASSERT_TRUE(loop->post([&, keep = dropped] { late_task_ran = true; }));
  EXPECT_EQ(loop->run(), 3);
  EXPECT_FALSE(late_task_ran);
  EXPECT_EQ(dropped.use_count(), 1);

  auto posted = loop->post([&, keep = dropped] { late_task_ran = true; });
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error().kind, ErrorKind::runtime);
  EXPECT_EQ(dropped.use_count(), 1);

  // From another thread too.
  std::thread([&] { EXPECT_FALSE(loop->post([] {})); }).join();
  EXPECT_FALSE(late_task_ran);
}

TEST(GtkLoop, StopBeforeRunStillEndsTheLoop) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  bool ran = false;
  ASSERT_TRUE(loop->post([&] { ran = true; }));
  loop->stop(9);
  EXPECT_EQ(loop->run(), 9);
  EXPECT_FALSE(ran);
}

TEST(GtkLoop, QuitWhenIdleWaitsForTasksPostedMeanwhile) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  int chained = 0;
  std::function<void()> step = [&] {
    if (++chained < 50) {
      ASSERT_TRUE(loop->post([&] { step(); }));
    }
  };
  ASSERT_TRUE(loop->post([&] {
    loop->quit_when_idle(5);
    step();
  }));
  EXPECT_EQ(loop->run(), 5);
  EXPECT_EQ(chained, 50);
}

TEST(GtkLoop, AnExceptionInATaskStopsTheLoopAndLeavesRun) {
  auto backend = make_gtk_backend();
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  bool after = false;
  ASSERT_TRUE(loop->post([] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(loop->post([&] { after = true; }));
  EXPECT_THROW(loop->run(), std::runtime_error);
  EXPECT_FALSE(after);
  EXPECT_FALSE(loop->post([] {}));
}

TEST(GtkBackend, OneLoopPerBackendAndNoWindowBeforeIt) {
  auto backend = make_gtk_backend();
  EXPECT_FALSE(backend->create_window(WindowOptions{}, WindowCallbacks{}));
  auto loop = make_loop(*backend);
  ASSERT_TRUE(loop);
  EXPECT_FALSE(backend->create_event_loop());
}

TEST(GtkBackend, RandomBytesAndExecutablePath) {
  auto backend = make_gtk_backend();
  std::vector<std::byte> first(64), second(64);
  ASSERT_TRUE(backend->random_bytes(first));
  ASSERT_TRUE(backend->random_bytes(second));
  EXPECT_NE(first, second);
  EXPECT_TRUE(backend->random_bytes({}));

  auto path = backend->executable_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "gtk_backend_tests");
  EXPECT_EQ(backend->os_name(), "linux");
}

}  // namespace
}  // namespace velmo::platform
