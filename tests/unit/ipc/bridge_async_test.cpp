/*
 * Runs an application on the headless backend and checks that commands handled on worker threads
 * are answered once, with the right content, on the loop thread. WorkerGroup offers handlers that
 * succeed, throw, answer twice, decline or stay silent, and Ran notes the thread each one ran on.
 * The tests ask the loop to exit when the last awaited answer is in, and they compare the
 * collected results after run() has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/unit/ipc/bridge_fixture.h"
#include "velmo/core/task_pool.h"
#include "velmo/diag/fatal.h"

namespace velmo::ipc {
namespace {

using nlohmann::json;
using platform::headless::HeadlessWebView;
using testing::BridgeApp;

// Shared between the test and the handlers. Records come from several threads at once, hence the
// lock; a command that runs again overwrites its earlier entry.
struct Ran {
  std::mutex mutex;
  std::map<std::string, std::string> thread_of;  // command -> the thread's name
  void record(const std::string& command) {
    std::lock_guard lock(mutex);
    thread_of[command] = std::string(current_thread_name());
  }
};

// "app" with every command but version marked for the workers.
class WorkerGroup : public CommandGroup {
 public:
  explicit WorkerGroup(std::shared_ptr<Ran> ran) : ran_(std::move(ran)) {}
  std::string_view name() const override { return "app"; }
  // Keeping version on the loop thread gives the tests a synchronous command from the same group
  // to compare with.
  bool is_asynchronous(std::string_view command) const override { return command != "version"; }
  bool handle(const Invocation& call, Responder& responder) override {
    // Recorded before the branches, so that the commands that throw, stay silent or are declined
    // leave their thread's name too.
    ran_->record(call.command);
    if (call.command == "version") {
      responder.resolve("1.0.0");
    } else if (call.command == "name") {
      // The application is whole and reachable from the worker.
      responder.resolve(call.app.context().identifier);
    } else if (call.command == "supports_multiple_windows") {
      // The exception must not escape the worker: the page is to receive it as an error, with its
      // text after "command failed: ".
      throw std::runtime_error("no windows today");
    } else if (call.command == "bundle_type") {
      // The first answer counts and the second is dropped, so the page must hear 1.
      responder.resolve(1);
      responder.resolve(2);
    } else if (call.command == "identifier") {
      // Left unanswered: dropping it must still answer.
    } else {
      // Declining makes the bridge answer that the command was not found, just as for a
      // synchronous group.
      return false;
    }
    return true;
  }

 private:
  std::shared_ptr<Ran> ran_;
};

// The id is left out of the expected reply because it depends on the row's position.
struct Row {
  std::string cmd;
  json expected;  // the reply object without its id
  bool on_worker;
};

// Each answer reaches the page once, on the loop thread, whatever the handler on the worker did.
TEST(IpcBridgeAsync, WorkerCommandsAreAnsweredOnceOnTheLoopThread) {
  const Row rows[] = {
      {"plugin:app|name", {{"ok", true}, {"value", "com.example.test"}}, true},
      {"plugin:app|supports_multiple_windows",
       {{"ok", false}, {"error", "command failed: no windows today"}},
       true},
      {"plugin:app|bundle_type", {{"ok", true}, {"value", 1}}, true},
      {"plugin:app|identifier",
       {{"ok", false}, {"error", "the command ended without an answer"}},
       true},
      {"plugin:app|velmo_version",
       {{"ok", false}, {"error", "Command velmo_version not found"}},
       true},
      {"plugin:app|version", {{"ok", true}, {"value", "1.0.0"}}, false},
      {"plugin:autostart|is_enabled", {{"ok", true}, {"value", false}}, true},
  };
  auto ran = std::make_shared<Ran>();
  const auto loop_thread = std::this_thread::get_id();
  std::vector<std::shared_ptr<HeadlessWebView::Reply>> replies;
  // A plain counter is enough as long as the reply callbacks run on the loop thread, which the
  // answered_on check below confirms. It starts at the full number of rows, so a reply that
  // arrives while others are still being sent cannot end the loop.
  std::size_t pending = std::size(rows);
  BridgeApp app(
      [&](BridgeApp& self) {
        std::uint64_t callback = 1;
        for (const Row& row : rows) {
          replies.push_back(self.page().page_sends(
              self.request(row.cmd, json::object(), callback), true,
              [&, handle = self.app->handle()](const HeadlessWebView::Reply&) {
                if (--pending == 0) handle.exit(0);
              }));
          // A request uses two ids, callback and callback + 1 for the error, so the rows take 1,
          // 3, 5 and so on.
          callback += 2;
        }
      },
      {},
      [&](Builder& builder, CommandRegistry& registry) {
        // Has the same name as the fixture's "app" group and takes its place.
        registry.add(std::make_shared<WorkerGroup>(ran));
        // A plug-in marks its commands for the workers by listing them in asynchronous_commands,
        // not by overriding a method, so this path gets a row of its own.
        builder.plugin(PluginParts{
            .name = "autostart",
            .commands =
                [ran](const AppHandle&, const PluginCommand& command, PluginReply& reply) {
                  ran->record(command.command);
                  reply(json(false));
                  return true;
                },
            .asynchronous_commands = {"is_enabled"},
        });
      });
  EXPECT_EQ(app.run(), 0);
  ASSERT_EQ(replies.size(), std::size(rows));
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.cmd);
    const auto& reply = *replies[i];
    // Counts the answers, since a second one would not show in the body.
    EXPECT_EQ(reply.answers, 1);
    EXPECT_EQ(reply.answered_on, loop_thread);
    auto body = testing::reply_of(reply);
    body.erase("id");
    EXPECT_EQ(body, row.expected);
    const std::string command = row.cmd.substr(row.cmd.find('|') + 1);
    // The part after the bar is the key that record used: "plugin:app|name" was stored as "name".
    EXPECT_EQ(ran->thread_of[command].starts_with(task_thread_prefix), row.on_worker)
        << ran->thread_of[command];
  }
}

// A batch's calls on workers answer in its reply when they are quick enough, else by dispatch:
// once each, and always on the loop thread.
TEST(IpcBridgeAsync, BatchedWorkerCommandsAreAnsweredOnceEach) {
  const std::vector<std::string> cmds = {"plugin:app|name", "plugin:app|supports_multiple_windows",
                                         "plugin:app|bundle_type", "plugin:app|identifier",
                                         "plugin:app|version"};
  const std::vector<json> expected = {
      {{"ok", true}, {"value", "com.example.test"}},
      {{"ok", false}, {"error", "command failed: no windows today"}},
      {{"ok", true}, {"value", 1}},
      {{"ok", false}, {"error", "the command ended without an answer"}},
      {{"ok", true}, {"value", "1.0.0"}}};
  std::vector<json> got;
  const auto loop_thread = std::this_thread::get_id();
  std::shared_ptr<HeadlessWebView::Reply> batch;
  BridgeApp app(
      [&](BridgeApp& self) {
        auto& page = self.page();
        auto reply = page.page_sends(self.batch_request(cmds, 1));
        batch = reply;
        // Looked at again until every call has heard.
        auto check = std::make_shared<std::function<void()>>();
        *check = [&, reply, check] {
          // Merges what came in the batch's reply with what was dispatched as scripts, because
          // timing decides which way a worker's answer takes. A call that has not heard yet is
          // null, and one answered more than once becomes "twice", which fails the comparison at
          // the end.
          got = testing::batch_outcomes(*reply, page.evaluated_scripts(), 0, 1, cmds.size());
          if (std::ranges::none_of(got, [](const json& g) { return g.is_null(); })) {
            self.app->handle().exit(0);
            *check = nullptr;  // the cycle through the capture ends here
            return;
          }
          // The next look is posted as a new task instead of looping here: this is the loop
          // thread, and answers could not be dispatched while it was held.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          (void)self.app->handle().post([check] { (*check)(); });
        };
        (*check)();
      },
      {},
      [](Builder&, CommandRegistry& registry) {
        registry.add(std::make_shared<WorkerGroup>(std::make_shared<Ran>()));
      });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(got, expected);
  // The engine's reply object is the loop thread's, whichever thread answered last.
  EXPECT_EQ(batch->answered_on, loop_thread);
  // Where the reply object is let go matters as well as where it is answered: a worker that held
  // the last reference would release it on the wrong thread.
  EXPECT_EQ(batch->released_on, loop_thread);
}

// The workers start with the first command that needs one, not before.
TEST(IpcBridgeAsync, NoWorkerStartsUntilACommandNeedsOne) {
  // 99 differs from the expected counts, so a step that did not run cannot pass for a correct
  // result.
  std::size_t before = 99, after_sync = 99, after_async = 99;
  BridgeApp app(
      [&](BridgeApp& self) {
        const AppHandle handle = self.app->handle();
        before = handle.tasks().threads_started();
        (void)self.call("plugin:app|version");
        (void)self.call("plugin:path|join");
        // Neither call needs a worker: version is marked synchronous, and join belongs to no group
        // here, so it is refused without running a handler.
        after_sync = handle.tasks().threads_started();
        // The id 101 keeps clear of the pairs from 1 and 3 that the two calls above took from the
        // fixture's counter.
        self.page().page_sends(self.request("plugin:app|name", json::object(), 101), true,
                               [&, handle](const HeadlessWebView::Reply&) {
                                 after_async = handle.tasks().threads_started();
                                 handle.exit(0);
                               });
      },
      {},
      [](Builder&, CommandRegistry& registry) {
        registry.add(std::make_shared<WorkerGroup>(std::make_shared<Ran>()));
      });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(after_sync, 0u);
  // One asynchronous command starts one thread, not a whole pool.
  EXPECT_EQ(after_async, 1u);
}

}  // namespace
}  // namespace velmo::ipc
