#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/ipc/bridge_fixture.h"

namespace velmo::ipc {
namespace {

using nlohmann::json;
using testing::BridgeApp;
using testing::reply_of;

// The channel messages the page was handed, as (channel, index, message).
struct Delivered {
  std::uint64_t channel;
  json envelope;
  bool operator==(const Delivered&) const = default;
};

std::vector<Delivered> delivered(const platform::headless::HeadlessWebView& page) {
  std::vector<Delivered> out;
  constexpr std::string_view head = "window.__VELMO_IPC__.dispatch(";
  for (const auto& script : page.evaluated_scripts()) {
    if (!script.starts_with(head) || script.back() != ')') continue;
    const auto comma = script.find(',', head.size());
    out.push_back({std::stoull(script.substr(head.size(), comma - head.size())),
                   json::parse(script.substr(comma + 1, script.size() - comma - 2))});
  }
  return out;
}

TEST(IpcChannel, ParsesOnlyWellFormedReferences) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> id;
  };
  const Case cases[] = {
      {"__CHANNEL__:1", 1},
      {"__CHANNEL__:18446744073709551615", 18446744073709551615u},
      {"__CHANNEL__:18446744073709551616", std::nullopt},
      {"__CHANNEL__:0", std::nullopt},
      {"__CHANNEL__:07", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__CHANNEL__:1x", std::nullopt},
      {"__channel__:1", std::nullopt},
      {" __CHANNEL__:1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_channel_ref(c.text), c.id) << c.text;
}

TEST(IpcChannel, NumbersMessagesInSendOrderAcrossThreadsAndHandsFetchedDataOnce) {
  json fetched_once, fetched_twice;
  BridgeApp app([&](BridgeApp& self) {
    auto channel = self.bridge->channel(*self.app->handle().webview("main"), 40);
    ASSERT_TRUE(channel->send("a"));
    std::thread([&] {
      ASSERT_TRUE(channel->send(json{{"b", 1}}));
      ASSERT_TRUE(channel->send_by_fetch(json::array({1, 2, 3})));
    }).join();
    (void)self.app->handle().post([&self, &fetched_once, &fetched_twice, channel] {
      ASSERT_TRUE(channel->send(nullptr));
      fetched_once = reply_of(*self.call("plugin:channel|fetch", {{"id", 1}}, 3));
      fetched_twice = reply_of(*self.call("plugin:channel|fetch", {{"id", 1}}, 5));
      self.app->handle().exit(0);
    });
  });
  EXPECT_EQ(app.run(), 0);
  const std::vector<Delivered> expected = {
      {40, {{"index", 0}, {"message", "a"}}},
      {40, {{"index", 1}, {"message", {{"b", 1}}}}},
      {40, {{"index", 2}, {"message", "__CHANNEL__:1"}}},
      {40, {{"index", 3}, {"message", nullptr}}},
  };
  EXPECT_EQ(delivered(*app.backend->webview("main")), expected);
  EXPECT_EQ(fetched_once, (json{{"id", 3}, {"ok", true}, {"value", {1, 2, 3}}}));
  EXPECT_EQ(fetched_twice,
            (json{{"id", 5}, {"ok", false}, {"error", "channel data 1 is not available"}}));
}

TEST(IpcEvents, ListenersHearWhatIsSentToThemAndNothingAfterUnlisten) {
  std::vector<json> replies;
  BridgeApp app([&](BridgeApp& self) {
    auto listen = [&](std::string event, json target, int channel) {
      replies.push_back(reply_of(*self.call(
          "plugin:event|listen", {{"event", event},
                                  {"target", target},
                                  {"handler", "__CHANNEL__:" + std::to_string(channel)}})));
    };
    listen("ping", {{"kind", "Any"}}, 10);                          // listener 1
    listen("ping", {{"kind", "Window"}, {"label", "main"}}, 20);    // listener 2
    listen("ping", {{"kind", "Webview"}, {"label", "other"}}, 30);  // listener 3
    listen("pong", {{"kind", "AnyLabel"}, {"label", "main"}}, 40);  // listener 4
    replies.push_back(reply_of(*self.call(
        "plugin:event|emit_to", {{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}},
                                 {"event", "ping"},
                                 {"payload", 7}})));
    replies.push_back(
        reply_of(*self.call("plugin:event|unlisten", {{"event", "ping"}, {"eventId", 1}})));
    replies.push_back(reply_of(*self.call("plugin:event|emit", {{"event", "ping"}})));
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  const std::vector<json> ids = {1, 2, 3, 4};
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(replies[i]["value"], ids[i]);
  const std::vector<Delivered> expected = {
      {10, {{"index", 0}, {"message", {{"event", "ping"}, {"id", 1}, {"payload", 7}}}}},
      {20, {{"index", 0}, {"message", {{"event", "ping"}, {"id", 2}, {"payload", 7}}}}},
      // emit reaches every listener of the name; listener 1 is gone.
      {20, {{"index", 1}, {"message", {{"event", "ping"}, {"id", 2}, {"payload", nullptr}}}}},
      {30, {{"index", 0}, {"message", {{"event", "ping"}, {"id", 3}, {"payload", nullptr}}}}},
  };
  EXPECT_EQ(delivered(*app.backend->webview("main")), expected);
}

TEST(IpcEvents, ANewDocumentInTheWebViewDropsTheOldDocumentsListeners) {
  const json listen = {
      {"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", "__CHANNEL__:1"}};
  std::vector<std::size_t> heard;
  BridgeApp app([&](BridgeApp& self) {
    auto& page = self.page();
    self.call("plugin:event|listen", listen);
    self.call("plugin:event|emit", {{"event", "ping"}});
    heard.push_back(delivered(page).size());
    // Only the engine's word tells of the new document: the ids need not start again.
    page.page_commits("http://localhost:5173/next.html");
    self.call("plugin:event|emit", {{"event", "ping"}});
    heard.push_back(delivered(page).size());
    // The new document's own listener is heard.
    self.next_callback = 1;
    self.call("plugin:event|listen", listen);
    self.call("plugin:event|emit", {{"event", "ping"}});
    heard.push_back(delivered(page).size());
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(heard, (std::vector<std::size_t>{1, 1, 2}));
}

// A worker's message is handed to the loop before the new document commits and run after it.
TEST(IpcChannel, AMessageQueuedForTheOldDocumentIsDroppedWhenANewOneCommits) {
  std::vector<Delivered> seen;
  BridgeApp app([&](BridgeApp& self) {
    auto channel = self.bridge->channel(*self.app->handle().webview("main"), 40);
    std::thread([&] { ASSERT_TRUE(channel->send("old")); }).join();
    self.page().page_commits("http://localhost:5173/next.html");
    auto fresh = self.bridge->channel(*self.app->handle().webview("main"), 40);
    std::thread([&] { ASSERT_TRUE(fresh->send("new")); }).join();
    (void)self.app->handle().post([&self, &seen] {
      seen = delivered(self.page());
      self.app->handle().exit(0);
    });
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(seen, (std::vector<Delivered>{{40, {{"index", 0}, {"message", "new"}}}}));
}

TEST(IpcEvents, RefusesBadArgumentsWithTheExactText) {
  struct Case {
    const char* cmd;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"plugin:event|listen", json::array(),
       "invalid args `event` for command `listen`: command listen missing required key event"},
      {"plugin:event|listen",
       {{"event", "a b"}, {"target", {{"kind", "Any"}}}, {"handler", "__CHANNEL__:1"}},
       "invalid args `event` for command `listen`: event names hold only letters, digits and the "
       "characters `-`, `/`, `:` and `_`"},
      {"plugin:event|listen",
       {{"event", "a"}, {"target", {{"kind", "Nobody"}}}, {"handler", "__CHANNEL__:1"}},
       "invalid args `target` for command `listen`: unknown target kind `Nobody`"},
      {"plugin:event|listen",
       {{"event", "a"}, {"target", {{"kind", "Window"}}}, {"handler", "__CHANNEL__:1"}},
       "invalid args `target` for command `listen`: missing field `label`"},
      {"plugin:event|listen",
       {{"event", "a"}, {"target", {{"kind", "Any"}}}, {"handler", 5}},
       "invalid args `handler` for command `listen`: invalid value: 5, expected a string value of "
       "the format \"__CHANNEL__:<channel_id>\""},
      {"plugin:event|unlisten",
       {{"event", "a"}, {"eventId", -1}},
       "invalid args `eventId` for command `unlisten`: invalid type: integer `-1`, expected u64"},
      {"plugin:event|emit_to",
       {{"event", "a"}},
       "invalid args `target` for command `emit_to`: command emit_to missing required key target"},

  };
  std::vector<json> got;
  BridgeApp app([&](BridgeApp& self) {
    for (const Case& c : cases) got.push_back(reply_of(*self.call(c.cmd, c.args)));
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i]["error"], cases[i].error) << cases[i].cmd;
  }
}

TEST(IpcEvents, ACloseRequestListenedForByItsWindowKeepsTheWindowAndStillRunsTheHooks) {
  struct Case {
    const char* what;
    json target;
    bool window_stays;
  };
  const Case cases[] = {
      {"listener for the window", {{"kind", "Window"}, {"label", "main"}}, true},
      {"listener for any target", {{"kind", "Any"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int hook_calls = 0;
    bool destroyed = false;
    std::vector<Delivered> seen;
    BridgeApp app(
        [&](BridgeApp& self) {
          self.call("plugin:event|listen", {{"event", "velmo://close-requested"},
                                            {"target", c.target},
                                            {"handler", "__CHANNEL__:8"}});
          auto* window = self.backend->window("main");
          window->user_close();
          destroyed = self.backend->window("main") == nullptr;
          if (!destroyed) seen = delivered(self.page());
          self.app->handle().exit(0);
        },
        {[&](const WindowHandle&, const WindowEvent& event) {
          if (std::holds_alternative<window_events::CloseRequested>(event)) ++hook_calls;
        }});
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(destroyed, !c.window_stays);
    if (c.window_stays) {
      const std::vector<Delivered> expected = {
          {8,
           {{"index", 0},
            {"message", {{"event", "velmo://close-requested"}, {"id", 1}, {"payload", nullptr}}}}}};
      EXPECT_EQ(seen, expected);
    }
  }
}

}  // namespace
}  // namespace velmo::ipc
