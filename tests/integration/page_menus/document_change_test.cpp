// A page's menu and tray channels belong to its document: the next document hears none of them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/integration/commands/commands_fixture.h"
#include "tests/unit/ipc/bridge_fixture.h"

namespace velmo::commands {
namespace {

using Json = nlohmann::json;
using ipc::testing::BridgeApp;

// How many messages the page was handed on `channel`.
std::size_t heard_on(const platform::headless::HeadlessWebView& page, std::uint64_t channel) {
  const std::string head = "window.__VELMO_IPC__.dispatch(" + std::to_string(channel) + ",";
  std::size_t count = 0;
  for (const auto& script : page.evaluated_scripts()) count += script.starts_with(head) ? 1 : 0;
  return count;
}

struct Source {
  const char* name;
  // Makes the page's object with a handler on `channel`; `tag` keeps ids apart.
  std::function<void(BridgeApp&, const std::string& channel, const std::string& tag)> make;
  // The user acts on what was made under `tag`.
  std::function<void(BridgeApp&, const std::string& tag)> act;
};

TEST(DocumentChange, ChannelsOfTheOldDocumentReachNothingAfterIt) {
  const std::vector<Source> sources = {
      {"menu choice",
       [](BridgeApp& self, const std::string& channel, const std::string& tag) {
         const Json item = ipc::testing::reply_of(
             *self.call("plugin:menu|new", {{"kind", "MenuItem"},
                                            {"options", {{"id", tag}, {"text", "X"}}},
                                            {"handler", channel}}));
         const Json menu = ipc::testing::reply_of(
             *self.call("plugin:menu|new",
                        {{"kind", "Menu"},
                         {"options", {{"items", Json::array({{item["value"][0], "MenuItem"}})}}}}));
         self.call("plugin:menu|popup", {{"rid", menu["value"][0]}, {"kind", "Menu"}});
       },
       [](BridgeApp& self, const std::string& tag) {
         ASSERT_TRUE(self.backend->menu()->user_chooses(tag).has_value());
       }},
      {"tray click",
       [](BridgeApp& self, const std::string& channel, const std::string& tag) {
         self.call("plugin:tray|new", {{"options", {{"id", tag}}}, {"handler", channel}});
       },
       [](BridgeApp& self, const std::string& tag) {
         self.backend->tray_icon(tag)->user_mouse({.id = tag});
       }},
  };
  for (const Source& source : sources) {
    std::vector<std::size_t> heard;
    const auto count = [&heard](BridgeApp& self) { heard.push_back(heard_on(self.page(), 5)); };
    // Each step runs in a loop turn of its own, after what the step before it queued.
    const std::vector<std::function<void(BridgeApp&)>> steps = {
        [&](BridgeApp& self) {
          register_builtin_commands(*self.registry, testing::test_facts());
          source.make(self, "__CHANNEL__:5", "old");
          source.act(self, "old");
        },
        count,
        [&](BridgeApp& self) {
          self.page().page_commits("http://localhost:5173/next.html");
          source.act(self, "old");
        },
        count,
        // The new document's own channel, on the same id, is heard.
        [&](BridgeApp& self) {
          source.make(self, "__CHANNEL__:5", "new");
          source.act(self, "new");
        },
        count,
    };
    std::function<void(BridgeApp&, std::size_t)> run_from = [&](BridgeApp& self, std::size_t at) {
      if (at == steps.size()) {
        self.app->handle().exit(0);
        return;
      }
      steps[at](self);
      ASSERT_TRUE(self.app->handle().post([&, at] { run_from(self, at + 1); }).has_value());
    };
    BridgeApp app([&](BridgeApp& self) { run_from(self, 0); });
    EXPECT_EQ(app.run(), 0) << source.name;
    EXPECT_EQ(heard, (std::vector<std::size_t>{1, 1, 2})) << source.name;
  }
}

}  // namespace
}  // namespace velmo::commands
