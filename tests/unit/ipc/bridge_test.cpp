#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/ipc/bridge_fixture.h"

namespace velmo::ipc {
namespace {

using nlohmann::json;
using testing::BridgeApp;
using testing::reply_of;

json answer(std::uint64_t id, bool ok, json value) {
  return json{{"id", id}, {"ok", ok}, {ok ? "value" : "error", std::move(value)}};
}

json without_id(json reply) {
  reply.erase("id");
  return reply;
}

// The page reads these texts back with JSON.parse and matches "id" and "ok"; bytes that are not
// UTF-8 must not make an unreadable answer.
TEST(IpcReplyText, IsTheCompactJsonOfTheAnswer) {
  const struct {
    std::uint64_t id;
    bool ok;
    json value;
    const char* expected;
  } cases[] = {
      {1, true, "1.0.0", R"({"id":1,"ok":true,"value":"1.0.0"})"},
      {7, false, "Command x not allowed by ACL",
       R"({"error":"Command x not allowed by ACL","id":7,"ok":false})"},
      {18446744073709551615u, true, nullptr,
       R"({"id":18446744073709551615,"ok":true,"value":null})"},
      {2, true, json{{"b", 1}, {"a", {true, 2.5, "\n\"q\""}}},
       R"({"id":2,"ok":true,"value":{"a":[true,2.5,"\n\"q\""],"b":1}})"},
      {3, false, json::object(), R"({"error":{},"id":3,"ok":false})"},
      {4, true,
       std::string("a\xff\xfe"
                   "b"),
       "{\"id\":4,\"ok\":true,\"value\":\"a\xef\xbf\xbd\xef\xbf\xbd"
       "b\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_text(c.id, c.ok, c.value), c.expected) << c.expected;
}

TEST(IpcBridge, RefusesOrRoutesEachCallWithTheExactText) {
  struct Case {
    const char* what;
    std::string cmd;
    json expected;  // the reply object
  };
  const Case cases[] = {
      {"granted and known", "plugin:app|version", answer(1, true, "1.0.0")},
      {"not granted", "plugin:window|destroy",
       answer(1, false, "Command plugin:window|destroy not allowed by ACL")},
      {"not granted either", "plugin:app|exit",
       answer(1, false, "Command plugin:app|exit not allowed by ACL")},
      {"granted, unknown to its group", "plugin:app|name",
       answer(1, false, "Command name not found")},
      {"granted, no group at all", "plugin:path|join", answer(1, false, "Command join not found")},
      {"application command from the own origin", "greet",
       answer(1, false, "Command greet not found")},
      {"case differs from a grant", "plugin:app|Version",
       answer(1, false, "Command plugin:app|Version not allowed by ACL")},
      {"channel fetch of nothing kept", "plugin:channel|fetch",
       answer(1, false,
              "invalid args `id` for command `fetch`: command fetch missing required key id")},
  };
  std::vector<json> got;
  BridgeApp app([&](BridgeApp& self) {
    for (const Case& c : cases) got.push_back(reply_of(*self.call(c.cmd)));
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Each call got its own id back.
    EXPECT_EQ(got[i]["id"], 1 + 2 * i) << cases[i].what;
    EXPECT_EQ(without_id(got[i]), without_id(cases[i].expected)) << cases[i].what;
  }
  EXPECT_EQ(app.group->calls, (std::vector<std::string>{"version", "name"}));
}

TEST(IpcBridge, RefusesWithoutTheKeyOrFromASubFrameBeforeAnythingRuns) {
  std::vector<platform::headless::HeadlessWebView::Reply> got;
  BridgeApp app([&](BridgeApp& self) {
    auto& page = self.page();
    std::string wrong = self.key;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    got.push_back(*page.page_sends(self.request("plugin:app|version", json::object(), 1, wrong)));
    const std::string with_key = self.request("plugin:app|version", json::object(), 3);
    got.push_back(*page.page_sends(with_key.substr(with_key.find('\n') + 1)));
    // Too long for a request, but the missing key is what it hears of.
    got.push_back(*page.page_sends(std::string(max_request_bytes + 1, '{')));
    got.push_back(*page.page_sends(self.request("plugin:app|version", json::object(), 5),
                                   /*from_main_frame=*/false));
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  for (const auto& reply : got) {
    EXPECT_TRUE(reply.answered);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, key_refusal_text);
  }
  EXPECT_TRUE(app.group->calls.empty());
}

TEST(IpcBridge, ARequestAboveTheBoundIsRefusedWithItsText) {
  std::shared_ptr<platform::headless::HeadlessWebView::Reply> over, after;
  BridgeApp app([&](BridgeApp& self) {
    const std::string small = self.request("plugin:app|version", json::object(), 1);
    over = self.page().page_sends(small + std::string(max_request_bytes + 1 - small.size(), ' '));
    after = self.call("plugin:app|version", json::object(), 3);
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(over->answered);
  EXPECT_FALSE(over->ok);
  EXPECT_EQ(over->body, oversize_refusal_text);
  EXPECT_EQ(reply_of(*after), answer(3, true, "1.0.0"));
  EXPECT_EQ(app.group->calls, (std::vector<std::string>{"version"}));
}

// A request long enough to be decoded on a worker holds back the calls after it, so that they
// take effect in the order the page made them; one whose document is gone meanwhile is dropped.
TEST(IpcBridge, ALongRequestKeepsItsPlaceAndDiesWithItsDocument) {
  using Reply = platform::headless::HeadlessWebView::Reply;
  const json long_payload = {{"filler", std::string(2 * loop_decode_bytes, 'x')}};
  std::vector<std::shared_ptr<Reply>> replies;
  bool answered_at_once = true;
  std::vector<std::string> calls_at_once;
  int open = 4;
  BridgeApp app([&](BridgeApp& self) {
    auto& page = self.page();
    const auto count = [&open, handle = self.app->handle()](const Reply&) {
      if (--open == 0) handle.exit(0);
    };
    replies.push_back(
        page.page_sends(self.request("plugin:app|version", long_payload, 1), true, count));
    replies.push_back(page.page_sends(
        self.request("plugin:app|name", json::object(), 3), true, [&, count](const Reply& reply) {
          count(reply);
          // Still being decoded when the page moves on; the new document's call waits for it.
          replies.push_back(
              page.page_sends(self.request("plugin:app|identifier", long_payload, 5), true, count));
          page.page_commits(testing::kOwnOrigin + std::string("next"));
          replies.push_back(
              page.page_sends(self.request("plugin:app|version", json::object(), 7), true, count));
        }));
    answered_at_once = replies[0]->answered || replies[1]->answered;
    calls_at_once = self.group->calls;
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_FALSE(answered_at_once);
  EXPECT_TRUE(calls_at_once.empty());
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(reply_of(*replies[0]), answer(1, true, "1.0.0"));
  EXPECT_EQ(reply_of(*replies[1]), answer(3, false, "Command name not found"));
  EXPECT_TRUE(replies[2]->answered);
  EXPECT_FALSE(replies[2]->ok);
  EXPECT_EQ(replies[2]->body, "the document that sent the request is gone");
  EXPECT_EQ(reply_of(*replies[3]), answer(7, true, "1.0.0"));
  EXPECT_EQ(app.group->calls, (std::vector<std::string>{"version", "name", "version"}));
}

// Calls answered while the batch is taken in come back in its reply; a call answered later is
// dispatched into the page, for the document that sent the batch only.
TEST(IpcBridge, ABatchIsAnsweredInItsReplyAndLaterByDispatch) {
  using Reply = platform::headless::HeadlessWebView::Reply;
  const std::vector<std::string> cmds = {"plugin:app|version",    "plugin:window|destroy",
                                         "plugin:app|identifier", "plugin:app|bundle_type",
                                         "plugin:app|name",       "plugin:app|identifier",
                                         "plugin:app|identifier"};
  std::shared_ptr<Reply> batch, refused;
  std::vector<json> at_once, later;
  std::size_t scripts_before_change = 0;
  std::vector<std::string> scripts;
  BridgeApp app([&](BridgeApp& self) {
    auto& page = self.page();
    const std::size_t before = page.evaluated_scripts().size();
    batch = page.page_sends(self.batch_request(cmds, 11));
    at_once = testing::batch_outcomes(*batch, page.evaluated_scripts(), before, 11, cmds.size());
    self.group->kept[0].resolve("kept");
    self.group->kept[1].reject("kept, then refused");
    (void)self.app->handle().post([&self, &page, &scripts, &scripts_before_change, &later, &cmds,
                                   before] {
      later = testing::batch_outcomes(Reply{}, page.evaluated_scripts(), before, 11, cmds.size());
      // An answer for a document that is gone reaches nobody.
      page.page_commits(testing::kOwnOrigin + std::string("next"));
      scripts_before_change = page.evaluated_scripts().size();
      self.group->kept[2].resolve("too late");
      (void)self.app->handle().post([&self, &page, &scripts] {
        scripts = page.evaluated_scripts();
        self.app->handle().exit(0);
      });
    });
  });
  EXPECT_EQ(app.run(), 0);
  ASSERT_TRUE(batch->answered);
  EXPECT_TRUE(batch->ok);
  EXPECT_EQ(batch->answers, 1);
  const json nothing;
  const std::vector<json> expected_at_once = {
      {{"ok", true}, {"value", "1.0.0"}},
      {{"ok", false}, {"error", "Command plugin:window|destroy not allowed by ACL"}},
      nothing,
      {{"ok", true}, {"value", 1}},
      {{"ok", false}, {"error", "Command name not found"}},
      nothing,
      nothing};
  EXPECT_EQ(at_once, expected_at_once);
  std::vector<json> expected_later(cmds.size());
  expected_later[2] = {{"ok", true}, {"value", "kept"}};
  expected_later[5] = {{"ok", false}, {"error", "kept, then refused"}};
  EXPECT_EQ(later, expected_later);
  EXPECT_EQ(scripts.size(), scripts_before_change);
}

TEST(IpcBridge, ABatchWithABadCallIsRefusedWholeAndRunsNothing) {
  std::shared_ptr<platform::headless::HeadlessWebView::Reply> reply;
  BridgeApp app([&](BridgeApp& self) {
    std::string text = self.batch_request({"plugin:app|version", "plugin:app|version"}, 1);
    text.insert(text.size() - 1, R"(,{"cmd":"plugin:app|version"})");
    reply = self.page().page_sends(text);
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  ASSERT_TRUE(reply->answered);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->body, "invalid request: call 3 of the batch: missing member `callback`");
  EXPECT_TRUE(app.group->calls.empty());
}

TEST(IpcBridge, APageOfAnotherOriginIsRemoteAndRefused) {
  json got;
  BridgeApp app([&](BridgeApp& self) {
    ASSERT_TRUE(self.page().navigate("http://127.0.0.1:5174/"));
    got = reply_of(*self.call("plugin:app|version"));
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(got, answer(1, false, "Command plugin:app|version not allowed by ACL"));
  EXPECT_TRUE(app.group->calls.empty());
}

TEST(IpcBridge, LateAnswersFromAnotherThreadReachTheirOwnCallsOnce) {
  std::shared_ptr<platform::headless::HeadlessWebView::Reply> first, second, twice, dropped;
  BridgeApp app([&](BridgeApp& self) {
    first = self.call("plugin:app|identifier", json::object(), 11);
    second = self.call("plugin:app|identifier", json::object(), 21);
    twice = self.call("plugin:app|bundle_type", json::object(), 31);
    EXPECT_FALSE(first->answered);
    // Answered in the opposite order, off the loop thread.
    std::thread([&] {
      self.group->kept[1].resolve("second");
      self.group->kept[0].reject("first failed");
      self.group->kept[0].resolve("too late");
    }).join();
    self.group->kept.clear();
    (void)self.app->handle().post([&self] { self.app->handle().exit(0); });
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(reply_of(*first), answer(11, false, "first failed"));
  EXPECT_EQ(reply_of(*second), answer(21, true, "second"));
  EXPECT_EQ(reply_of(*twice), answer(31, true, 1));
}

TEST(IpcBridge, AResponderLetGoUnansweredRejectsItsCall) {
  std::shared_ptr<platform::headless::HeadlessWebView::Reply> reply;
  BridgeApp app([&](BridgeApp& self) {
    self.call("plugin:app|identifier", json::object(), 7);
    reply = self.call("plugin:app|identifier", json::object(), 9);
    self.group->kept.clear();
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(reply_of(*reply), answer(9, false, "the command ended without an answer"));
}

}  // namespace
}  // namespace velmo::ipc
