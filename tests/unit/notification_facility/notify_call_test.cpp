#include "velmo/plugins/notification/linux/notify_call.h"

#include <gtest/gtest.h>

#include "velmo/plugins/notification/linux/sound_hint.h"

namespace velmo::plugins::notification::linux_desktop {
namespace {

using Strings = std::vector<std::string>;

const NotifierSender sender{
    .app_name = "Orvanel", .app_icon = "com.quillmere.crm", .desktop_entry = "com.quillmere.crm"};

ToastRequest request_with(std::vector<ToastButton> buttons, std::string body = "Acme") {
  return ToastRequest{.identity = "com.quillmere.crm",
                      .title = "New lead",
                      .body = std::move(body),
                      .sound = std::nullopt,
                      .buttons = std::move(buttons)};
}

TEST(NotifyCall, ActionsOnlyForAWaitingNotificationOnAServerWithActions) {
  const std::vector<ToastButton> two = {{"call", "Call back"}, {"later", "Later"}};
  const struct {
    const char* what;
    bool waiting;
    bool actions;
    std::vector<ToastButton> buttons;
    Strings expected;
  } cases[] = {
      {"waiting, two buttons",
       true,
       true,
       two,
       {"default", "New lead", "call", "Call back", "later", "Later"}},
      {"waiting, no buttons", true, true, {}, {"default", "New lead"}},
      {"not waiting", false, true, {}, {}},
      {"a server without actions", true, false, two, {}},
  };
  for (const auto& c : cases) {
    const NotifyCall call =
        notify_call(request_with(c.buttons), sender, {.actions = c.actions}, c.waiting);
    EXPECT_EQ(call.actions, c.expected) << c.what;
  }
}

TEST(NotifyCall, SendsTheProductAndTheTextsWithTheServersOwnTimeout) {
  const NotifyCall call = notify_call(request_with({}, "<b>Acme</b> & 'co'"), sender, {}, false);
  EXPECT_EQ(call.app_name, "Orvanel");
  EXPECT_EQ(call.app_icon, "com.quillmere.crm");
  EXPECT_EQ(call.desktop_entry, "com.quillmere.crm");
  EXPECT_EQ(call.summary, "New lead");
  EXPECT_EQ(call.body, "<b>Acme</b> & 'co'") << "a server without markup shows text as it is";
  EXPECT_EQ(call.expire_timeout, -1);

  const NotifyCall markup = notify_call(request_with({}, "<b>Acme</b> & \"co\" 'x'"), sender,
                                        {.body_markup = true}, false);
  EXPECT_EQ(markup.body, "&lt;b&gt;Acme&lt;/b&gt; &amp; \"co\" 'x'");
  EXPECT_EQ(markup.summary, "New lead");
}

TEST(NotifyCall, ReadsTheCapabilitiesItUses) {
  const auto none = read_capabilities({"body", "icon-static"});
  EXPECT_FALSE(none.actions);
  EXPECT_FALSE(none.body_markup);
  const auto both = read_capabilities({"actions", "body", "body-markup", "persistence"});
  EXPECT_TRUE(both.actions);
  EXPECT_TRUE(both.body_markup);
}

TEST(SoundHint, MapsThePagesSoundNamesToTheSoundThemes) {
  const struct {
    std::optional<std::string> sound;
    bool silent;
    std::optional<std::string_view> theme_name;
  } cases[] = {
      {std::nullopt, true, std::nullopt},
      {"", true, std::nullopt},
      {"default", true, std::nullopt},  // byte for byte: only "Default" is the default sound
      {"Default", false, std::nullopt},
      {"IM", false, "message-new-instant"},
      {"SMS", false, "message-new-instant"},
      {"Mail", false, "message-new-email"},
      {"Reminder", false, "alarm-clock-elapsed"},
      {"Alarm", false, "alarm-clock-elapsed"},
      {"Alarm2", false, "alarm-clock-elapsed"},
      {"Alarm3", false, "alarm-clock-elapsed"},
      {"Alarm10", false, "alarm-clock-elapsed"},
      {"Alarm1", true, std::nullopt},
      {"Alarm11", true, std::nullopt},
      {"Alarm01", true, std::nullopt},
      {"Call", false, "phone-incoming-call"},
      {"Call9", false, "phone-incoming-call"},
      {"Call0", true, std::nullopt},
      {"mail", true, std::nullopt},
      {"message-new-email", true, std::nullopt},
  };
  for (const auto& c : cases) {
    const SoundHint hint = sound_hint(c.sound);
    EXPECT_EQ(hint.silent, c.silent) << c.sound.value_or("(none)");
    EXPECT_EQ(hint.theme_name, c.theme_name) << c.sound.value_or("(none)");
  }
  const ToastRequest mail{.identity = "", .title = "t", .body = "", .sound = "Mail", .buttons = {}};
  const NotifyCall call = notify_call(mail, sender, {}, false);
  EXPECT_FALSE(call.suppress_sound);
  EXPECT_EQ(call.sound_name, "message-new-email");
}

}  // namespace
}  // namespace velmo::plugins::notification::linux_desktop
