#include "velmo/plugins/notification/rules/notify_step.h"

#include <gtest/gtest.h>

#include "tests/unit/notification_facility/recording_notifier.h"

namespace velmo::plugins::notification {
namespace {

using json = nlohmann::json;
using testing_support::RecordingNotifier;

// A registry, a desktop and the settings of a client installed outside any build folder.
struct Fixture {
  std::shared_ptr<NotificationRegistry> registry = std::make_shared<NotificationRegistry>();
  RecordingNotifier desktop;
  NotifySettings settings{.identifier = "com.quillmere.crm",
                          .product_name = "Orvanel",
                          .executable_path = std::filesystem::path("/opt/Orvanel/orvanel")};
  std::vector<std::vector<json>> heard;  // per listener

  Result<void> notify(NotificationOptions options) {
    return hand_over_notification(std::move(options), registry, settings, desktop,
                                  [] { return 4242; });
  }

  void listen(std::string event, std::uint64_t channel) {
    const std::size_t index = heard.size();
    heard.emplace_back();
    registry->add_listener(ListenerEntry{
        .event = std::move(event), .channel_id = channel, .send = [this, index](const json& m) {
          heard[index].push_back(m);
        }});
  }

  void register_type(std::string id, std::vector<std::pair<std::string, std::string>> actions) {
    ActionTypeRecord type{.id = std::move(id)};
    for (auto& [action, title] : actions) type.actions.push_back({.id = action, .title = title});
    registry->register_action_types({std::move(type)});
  }
};

std::vector<std::string> button_ids(const ToastRequest& request) {
  std::vector<std::string> ids;
  for (const auto& button : request.buttons) ids.push_back(button.id + "=" + button.title);
  return ids;
}

TEST(NotifyStep, EmptyOptionsShowTheProductNameWithAnEmptyBodyAndNoSound) {
  Fixture f;
  ASSERT_TRUE(f.notify({}));
  ASSERT_EQ(f.desktop.shown.size(), 1u);
  const ToastRequest& request = f.desktop.shown[0].request;
  EXPECT_EQ(request.title, "Orvanel");
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(request.sound, std::nullopt);
  EXPECT_TRUE(request.buttons.empty());
  EXPECT_EQ(request.identity, "com.quillmere.crm");
  EXPECT_FALSE(f.desktop.shown[0].answer) << "waits with nobody listening";

  f.settings.product_name.reset();
  ASSERT_TRUE(f.notify({}));
  EXPECT_EQ(f.desktop.shown[1].request.title, "");
}

TEST(NotifyStep, ButtonsOnlyWhileAPageListensForActionsAndOnlyForARegisteredType) {
  const struct {
    const char* what;
    std::vector<std::string> listeners;
    std::optional<std::string> action_type;
    bool waits;
    std::vector<std::string> buttons;
  } cases[] = {
      {"no listener", {}, "lead", false, {}},
      {"a listener of another event", {"notification"}, "lead", false, {}},
      {"a listener, the event spelt otherwise", {"actionperformed"}, "lead", false, {}},
      {"a listener", {"actionPerformed"}, "lead", true, {"call=Call back", "later=Later"}},
      {"a listener, no action type", {"actionPerformed"}, std::nullopt, true, {}},
      {"a listener, an unknown type", {"actionPerformed"}, "other", true, {}},
      {"a listener, a type without actions", {"actionPerformed"}, "empty", true, {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.register_type("lead", {{"call", "Call back"}, {"later", "Later"}});
    f.register_type("empty", {});
    for (std::size_t i = 0; i < c.listeners.size(); ++i) f.listen(c.listeners[i], i + 1);
    ASSERT_TRUE(f.notify({.action_type_id = c.action_type})) << c.what;
    ASSERT_EQ(f.desktop.shown.size(), 1u) << c.what;
    EXPECT_EQ(static_cast<bool>(f.desktop.shown[0].answer), c.waits) << c.what;
    EXPECT_EQ(button_ids(f.desktop.shown[0].request), c.buttons) << c.what;
  }
}

TEST(NotifyStep, ARegisteredTypeIsReplacedByTheNextOfItsId) {
  Fixture f;
  f.listen("actionPerformed", 1);
  f.register_type("lead", {{"call", "Call back"}});
  f.register_type("lead", {{"mail", "Write"}, {"skip", "Skip"}});
  ASSERT_TRUE(f.notify({.action_type_id = "lead"}));
  EXPECT_EQ(button_ids(f.desktop.shown[0].request),
            (std::vector<std::string>{"mail=Write", "skip=Skip"}));
}

TEST(NotifyStep, AnAnswerReachesEveryActionListenerOfThatMomentOnce) {
  Fixture f;
  f.listen("actionPerformed", 1);
  f.listen("notification", 2);
  ASSERT_TRUE(f.notify({.title = "New lead"}));
  ASSERT_TRUE(f.notify({.id = 7, .title = "Given"}));
  // Listeners change after the notification is made: the answer goes to those of its moment.
  f.listen("actionPerformed", 3);
  f.registry->remove_listeners("actionPerformed", 1);
  f.desktop.shown[0].answer("tap");
  f.desktop.shown[1].answer("later");

  EXPECT_TRUE(f.heard[0].empty());
  EXPECT_TRUE(f.heard[1].empty()) << "the notification event is never sent";
  ASSERT_EQ(f.heard[2].size(), 2u);
  const json& tap = f.heard[2][0];
  EXPECT_EQ(tap["actionId"], "tap");
  EXPECT_TRUE(tap["inputValue"].is_null());
  EXPECT_EQ(tap["notification"]["id"], 4242) << "a drawn id when the page gave none";
  EXPECT_EQ(tap["notification"]["title"], "New lead");
  EXPECT_EQ(f.heard[2][1]["actionId"], "later");
  EXPECT_EQ(f.heard[2][1]["notification"]["id"], 7);
}

TEST(NotifyStep, RemovingAListenerTakesEveryEntryOfItsEventAndChannelOnly) {
  Fixture f;
  f.listen("actionPerformed", 1);
  f.listen("actionPerformed", 1);
  f.listen("notification", 1);
  f.listen("actionPerformed", 2);
  f.registry->remove_listeners("actionPerformed", 1);
  f.registry->remove_listeners("actionPerformed", 9);  // matches nothing
  EXPECT_TRUE(f.registry->has_listener("actionPerformed"));
  f.registry->send_to("actionPerformed", json("m"));
  EXPECT_EQ(f.heard[0].size() + f.heard[1].size() + f.heard[2].size(), 0u);
  EXPECT_EQ(f.heard[3], std::vector<json>{json("m")});
}

TEST(NotifyStep, ADevelopmentBuildShowsUnderTheDevelopmentIdentity) {
  Fixture f;
  f.settings.executable_path = std::filesystem::path("/work/orvanel/build/dev/src/orvanel");
  ASSERT_TRUE(f.notify({}));
  EXPECT_EQ(f.desktop.shown[0].request.identity,
            "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe");
}

TEST(NotifyStep, WhatCannotBeHandedOverRejectsWithItsErrorAndShowsNothing) {
  Fixture f;
  f.settings.executable_path = fail(ErrorKind::system, "No such file or directory (os error 2)");
  auto no_path = f.notify({});
  ASSERT_FALSE(no_path);
  EXPECT_EQ(no_path.error().message, "No such file or directory (os error 2)");

  Fixture g;
  g.desktop.refusal = Error{ErrorKind::system, "Resource temporarily unavailable (os error 11)"};
  auto refused = g.notify({});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Resource temporarily unavailable (os error 11)");
  EXPECT_TRUE(f.desktop.shown.empty());
}

}  // namespace
}  // namespace velmo::plugins::notification
