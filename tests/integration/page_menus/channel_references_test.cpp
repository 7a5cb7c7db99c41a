// Every command that takes a channel from the page reads the reference the same way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/commands/commands_fixture.h"
#include "tests/unit/ipc/bridge_fixture.h"

namespace velmo::commands {
namespace {

using Json = nlohmann::json;

struct Taker {
  std::string key;
  std::string command;  // as the rejection text names it
  Json args;            // without the handler
};

// Crosses 4 commands with 14 references, 56 calls in one application run. The handler is added to
// a fresh copy of the command's other arguments each time.
TEST(ChannelReferences, AreAcceptedAndRefusedAlikeByEveryCommandThatTakesOne) {
  const std::vector<Taker> takers = {
      {"plugin:event|listen", "listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}}},
      {"plugin:app|register_listener", "register_listener", {{"event", "e"}}},
      {"plugin:menu|new", "new", {{"kind", "MenuItem"}, {"options", {{"text", "X"}}}}},
      {"plugin:tray|new", "new", Json::object()},
  };
  struct Reference {
    Json value;
    bool accepted;
  };
  // Accepted ids run from 1 to 18446744073709551615, the largest 64-bit unsigned value; one more
  // is refused, as are zero, leading zeros, signs, stray spaces, another letter case and a bare
  // number.
  const std::vector<Reference> references = {
      {"__CHANNEL__:1", true},
      {"__CHANNEL__:4294967296", true},
      {"__CHANNEL__:18446744073709551615", true},
      {"__CHANNEL__:0", false},
      {"__CHANNEL__:07", false},
      {"__CHANNEL__:00", false},
      {"__CHANNEL__:18446744073709551616", false},
      {"__CHANNEL__:", false},
      {"__CHANNEL__:-1", false},
      {"__CHANNEL__:+1", false},
      {"__CHANNEL__:1 ", false},
      {" __CHANNEL__:1", false},
      {"__channel__:1", false},
      {7, false},
  };
  // Mismatches are gathered rather than asserted one by one, so a single run shows each failing
  // pair with its reply.
  std::vector<std::string> failures;
  ipc::testing::BridgeApp app([&](ipc::testing::BridgeApp& self) {
    register_builtin_commands(*self.registry, testing::test_facts());
    for (const Taker& taker : takers) {
      for (const Reference& reference : references) {
        Json args = taker.args;
        args["handler"] = reference.value;
        const Json reply = ipc::testing::reply_of(*self.call(taker.key, args));
        const std::string where = taker.key + " " + reference.value.dump() + ": " + reply.dump();
        // The fallback for a missing ok field is the opposite of what is expected, so such a reply
        // counts as a failure. Null is tested first because value() throws on anything but an
        // object.
        if (reply.is_null() || reply.value("ok", !reference.accepted) != reference.accepted) {
          failures.push_back(where);
          continue;
        }
        if (!reference.accepted &&
            reply["error"] != "invalid args `handler` for command `" + taker.command +
                                  "`: invalid value: " + reference.value.dump() +
                                  ", expected a string value of the format "
                                  "\"__CHANNEL__:<channel_id>\"") {
          failures.push_back(where);
        }
      }
    }
    // Ends the loop; without it run() below would not return.
    self.app->handle().exit(0);
  });
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmo::commands
