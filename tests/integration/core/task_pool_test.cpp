#include "velmo/core/task_pool.h"

#include <gtest/gtest.h>

#include <barrier>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/integration/core/app_fixture.h"
#include "velmo/diag/fatal.h"

namespace velmo {
namespace {

// Blocks the calling thread until its stop token is asked to stop.
void wait_for_stop(const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait(lock, stop, [] { return false; });
}

TEST(TaskPool, StartsWorkersOnlyAsTheWorkNeedsThemUpToItsSize) {
  TaskPool pool(3, nullptr);
  EXPECT_EQ(pool.threads_started(), 0u);
  std::mutex mutex;
  std::set<std::string> names;
  // Three tasks that can only finish together: three workers must run at once.
  std::barrier together(3);
  std::latch finished(3 + 5);
  auto task = [&](bool meet) {
    return [&, meet] {
      {
        std::lock_guard lock(mutex);
        names.emplace(current_thread_name());
      }
      if (meet) together.arrive_and_wait();
      finished.count_down();
    };
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.submit(task(true)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool.submit(task(false)));
  finished.wait();
  EXPECT_EQ(pool.threads_started(), 3u);
  EXPECT_EQ(names, (std::set<std::string>{"velmo-task-1", "velmo-task-2", "velmo-task-3"}));
}

// A task still queued is destroyed unrun, the one running finishes, the waiting one is asked to
// stop, and nothing is taken afterwards.
TEST(TaskPool, ShutDownJoinsWhatRunsDropsWhatWaitsAndRefusesMore) {
  TaskPool pool(1, nullptr);
  std::vector<std::string> log;
  std::mutex mutex;
  auto note = [&](std::string line) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(line));
  };
  std::promise<void> started, release;
  ASSERT_TRUE(pool.submit([&, gate = release.get_future()] {
    started.set_value();
    gate.wait();
    note("running task finished");
  }));
  struct Dropped {
    std::function<void()> on_drop;
    ~Dropped() {
      if (on_drop) on_drop();
    }
  };
  auto marker = std::make_shared<Dropped>();
  marker->on_drop = [&] { note("queued task dropped"); };
  ASSERT_TRUE(pool.submit([&, marker = std::move(marker)] { note("queued task ran"); }));
  ASSERT_TRUE(pool.start_waiting("waits-for-stop", [&](std::stop_token stop) {
    EXPECT_EQ(current_thread_name(), "waits-for-stop");
    wait_for_stop(stop);
    note("waiting task stopped");
    release.set_value();
  }));
  started.get_future().wait();

  pool.shut_down();
  EXPECT_EQ(log, (std::vector<std::string>{"queued task dropped", "waiting task stopped",
                                           "running task finished"}));
  for (auto refused : {pool.submit([] {}), pool.start_waiting("late", [](std::stop_token) {})}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, task_refused_text);
  }
}

TEST(TaskPool, AThrowingTaskIsReportedAsFatalAndItsWorkerCarriesOn) {
  std::mutex mutex;
  std::vector<int> failures;
  TaskPool pool(1, [&](FatalUnwind unwind) {
    std::lock_guard lock(mutex);
    failures.push_back(unwind.exit_code);
  });
  std::promise<void> last;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(pool.submit([] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(pool.submit([] { throw FatalUnwind{7}; }));
  ASSERT_TRUE(pool.submit([&] { last.set_value(); }));
  last.get_future().wait();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pool.threads_started(), 1u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(failures, (std::vector<int>{101, 7}));
  EXPECT_TRUE(report.starts_with("fatal error in thread 'velmo-task-1' (")) << report;
  EXPECT_NE(report.find("uncaught exception in a task: boom\n"), std::string::npos) << report;
}

// Its own thread is left to end by itself rather than joined, which could never return.
TEST(TaskPool, ATaskMayShutItsOwnPoolDown) {
  TaskPool pool(2, nullptr);
  std::promise<bool> refused_after;
  ASSERT_TRUE(pool.submit([&] {
    pool.shut_down();
    refused_after.set_value(!pool.submit([] {}));
  }));
  EXPECT_TRUE(refused_after.get_future().get());
}

// The exit waits for the worker, and the worker still finds the application whole: the loop
// has ended, yet nothing is released until it is done.
TEST(AppTasks, ExitJoinsTheWorkersBeforeTheCleanUpReleasesAnything) {
  auto made = testing::make_builder();
  bool released = false;
  struct Seen {
    bool finished = false;
    bool post_refused = false;
    bool released_while_running = true;
  } seen;
  made.builder.setup([&](App& app) -> Result<void> {
    const AppHandle handle = app.handle();
    handle.resources().add(make_resource([&] { released = true; }));
    auto started =
        handle.tasks().start_waiting("waits-for-exit", [&, handle](std::stop_token stop) {
          wait_for_stop(stop);
          seen.post_refused = !handle.post([] {});
          seen.released_while_running = released;
          seen.finished = true;
        });
    EXPECT_TRUE(started);
    handle.exit(0);
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
  EXPECT_TRUE(seen.finished);
  EXPECT_TRUE(seen.post_refused);
  EXPECT_FALSE(seen.released_while_running);
  EXPECT_TRUE(released);
  auto late = app->handle().tasks().submit([] {});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, task_refused_text);
}

TEST(AppTasks, AFatalFailureInATaskEndsTheRun) {
  auto made = testing::make_builder();
  made.builder.setup([](App& app) -> Result<void> {
    // The loop stays up until the failure arrives.
    EXPECT_TRUE(app.handle().tasks().submit([] { fatal("the task broke"); }));
    return {};
  });
  auto app = testing::build(std::move(made.builder));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(app->run(), FatalUnwind);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(report.starts_with("fatal error in thread 'velmo-task-1' (")) << report;
  EXPECT_NE(report.find("\nthe task broke\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace velmo
