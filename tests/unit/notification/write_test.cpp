#include "velmo/plugins/notification/records/write.h"

#include <gtest/gtest.h>

#include <string>

#include "page_arguments.h"
#include "velmo/plugins/notification/records/decode.h"

namespace velmo::plugins::notification {
namespace {

NotificationOptions decoded(const std::string& options) {
  const auto request = page_arguments(R"({"options":)" + options + "}");
  auto decoded =
      decode_notification_options(request.payload["options"], "/options", request.repeated_keys);
  EXPECT_TRUE(decoded) << options << ": " << decoded.error();
  return decoded.value_or(NotificationOptions{});
}

TEST(NotificationWriter, FillsEveryDefaultInAscendingKeyOrder) {
  NotificationOptions options;
  options.id = -5;
  EXPECT_EQ(write_notification(options),
            R"({"actionTypeId":null,"attachments":[],"autoCancel":false,"body":null,)"
            R"("channelId":null,"chronometerCountDown":false,"extra":{},"group":null,)"
            R"("groupSummary":false,"icon":null,"iconColor":null,"id":-5,"inboxLines":[],)"
            R"("largeBody":null,"largeIcon":null,"ongoing":false,"schedule":null,"silent":false,)"
            R"("sound":null,"summary":null,"title":null,"usesChronometer":false,"when":null})");
}

TEST(NotificationWriter, WritesEveryKeyAsDecoded) {
  const auto options = decoded(
      R"({"id":7,"channelId":"c","title":"T \"q\"","body":"B\n","largeBody":"L","summary":"S",)"
      R"("actionTypeId":"reply","group":"g","groupSummary":true,"sound":"Mail",)"
      R"("inboxLines":["1","2"],"icon":"i","largeIcon":"li","iconColor":"#fff",)"
      R"("attachments":[{"id":"a","url":"https://a.example"}],)"
      R"("extra":{"z":1,"a":{"y":2,"b":3},"B":0,"é":true},"ongoing":true,"autoCancel":true,)"
      R"("silent":true,"when":1767225600000,"usesChronometer":true,"chronometerCountDown":true,)"
      R"("schedule":{"at":{"date":"2026-03-01T08:30:00.25-03:30","allowWhileIdle":true}}})");
  EXPECT_EQ(
      write_notification(options),
      R"({"actionTypeId":"reply","attachments":[{"id":"a","url":"https://a.example/"}],)"
      R"("autoCancel":true,"body":"B\n","channelId":"c","chronometerCountDown":true,)"
      R"("extra":{"B":0,"a":{"b":3,"y":2},"z":1,"é":true},"group":"g","groupSummary":true,)"
      R"("icon":"i","iconColor":"#fff","id":7,"inboxLines":["1","2"],"largeBody":"L",)"
      R"("largeIcon":"li","ongoing":true,)"
      R"("schedule":{"at":{"allowWhileIdle":true,"date":"2026-03-01T08:30:00.250000000-03:30",)"
      R"("repeating":false}},"silent":true,"sound":"Mail","summary":"S","title":"T \"q\"",)"
      R"("usesChronometer":true,"when":1767225600000})");
}

TEST(NotificationWriter, GivesNoNotificationForADateItCannotWrite) {
  for (const char* date : {"+010000-01-01T00:00:00Z", "2026-01-01T00:00:00+01:00:30"}) {
    auto options = decoded(R"({"schedule":{"at":{"date":")" + std::string(date) + R"("}}})");
    options.id = 1;
    const auto notification = write_notification(options);
    EXPECT_FALSE(notification) << date;
    EXPECT_EQ(action_event_text("tap", notification),
              R"({"actionId":"tap","inputValue":null,"notification":null})");
  }
}

TEST(NotificationWriter, ActionEventCarriesTheWrittenNotification) {
  NotificationOptions options;
  options.id = 3;
  const auto notification = write_notification(options);
  ASSERT_TRUE(notification);
  EXPECT_EQ(action_event_text("say \"hi\"", notification),
            R"({"actionId":"say \"hi\"","inputValue":null,"notification":)" + *notification + "}");
}

}  // namespace
}  // namespace velmo::plugins::notification
