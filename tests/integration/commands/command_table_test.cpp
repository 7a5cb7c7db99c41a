/*
 * Sends two commands of one CommandTable through the bridge, one plain and one wrapped in
 * asynchronous, and records the name of the thread each handler ran on. The replies separately
 * record the thread they were answered on, so the test can tell where the work ran from where the
 * answer was given.
 */
#include "velmo/commands/command_table.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/unit/ipc/bridge_fixture.h"
#include "velmo/core/task_pool.h"
#include "velmo/diag/fatal.h"

namespace velmo::commands {
namespace {

using nlohmann::json;
using platform::headless::HeadlessWebView;

// Only the command marked asynchronous leaves the loop; the table's rule still holds the rest.
TEST(CommandTable, AnAsynchronousCommandRunsOnAWorkerAndIsAnsweredOnTheLoop) {
  // The handlers may run on different threads, and both insert into the map.
  std::mutex mutex;
  std::map<std::string, std::string> thread_of;
  auto handler = [&](std::string answer) {
    // The answer is captured by copy because the outer lambda's parameter is gone once the handler
    // has been returned.
    return [&, answer](const ipc::Invocation& call) -> Answer {
      std::lock_guard lock(mutex);
      thread_of[call.command] = std::string(current_thread_name());
      return answer;
    };
  };
  CommandMap map;
  map["version"] = handler("1.0.0");
  map["name"] = asynchronous(handler("Test"));
  std::vector<std::shared_ptr<HeadlessWebView::Reply>> replies;
  ipc::testing::BridgeApp app(
      [&](ipc::testing::BridgeApp& self) {
        replies.push_back(self.call("plugin:app|version"));
        // The exit hangs on the reply to `name`, so the loop keeps running until the worker's
        // answer has arrived.
        replies.push_back(self.page().page_sends(
            self.request("plugin:app|name", json::object(), 3), true,
            [handle = self.app->handle()](const HeadlessWebView::Reply&) { handle.exit(0); }));
      },
      {},
      [&](Builder&, ipc::CommandRegistry& registry) {
        registry.add(std::make_shared<CommandTable>("app", std::move(map), ThreadRule::loop));
      });
  EXPECT_EQ(app.run(), 0);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(ipc::testing::reply_of(*replies[0])["value"], "1.0.0");
  EXPECT_EQ(ipc::testing::reply_of(*replies[1])["value"], "Test");
  // app.run() was called on this thread, so its id is the loop's.
  for (const auto& reply : replies) EXPECT_EQ(reply->answered_on, std::this_thread::get_id());
  EXPECT_FALSE(thread_of["version"].starts_with(task_thread_prefix)) << thread_of["version"];
  EXPECT_TRUE(thread_of["name"].starts_with(task_thread_prefix)) << thread_of["name"];
}

}  // namespace
}  // namespace velmo::commands
