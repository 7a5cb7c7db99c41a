#include "velmo/plugins/notification/linux/dbus_notifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace velmo::plugins::notification::linux_desktop {
namespace {

const NotifierSender sender{
    .app_name = "Orvanel", .app_icon = "com.quillmere.crm", .desktop_entry = "com.quillmere.crm"};

ToastRequest request() {
  return ToastRequest{
      .identity = "com.quillmere.crm", .title = "New lead", .body = "", .sound = {}, .buttons = {}};
}

TEST(DbusNotifier, StartsItsOneThreadOnTheFirstNotificationAndEndsItWhenAsked) {
  // A bus that is not there: nothing can be shown, and nothing may hang or answer.
  ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmo-test-bus", 1), 0);
  int started = 0;
  std::jthread thread;
  ThreadStarter start = [&](std::string name,
                            std::move_only_function<void(std::stop_token)> body) -> Result<void> {
    EXPECT_EQ(name, "notification");
    ++started;
    thread = std::jthread([body = std::move(body)](std::stop_token stop) mutable { body(stop); });
    return {};
  };
  std::atomic<int> answers = 0;
  {
    auto notifier = make_dbus_notifier(sender, start);
    EXPECT_EQ(started, 0) << "a thread before any notification";
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(notifier->show(request(), [&](std::string_view) { ++answers; }));
      ASSERT_TRUE(notifier->show(request(), {}));
    }
    EXPECT_EQ(started, 1);
  }
  thread.request_stop();
  thread.join();
  EXPECT_EQ(answers, 0);
}

TEST(DbusNotifier, AThreadThatCannotStartRefusesTheNotification) {
  ThreadStarter refuse = [](std::string,
                            std::move_only_function<void(std::stop_token)>) -> Result<void> {
    return fail(ErrorKind::system, "Resource temporarily unavailable (os error 11)");
  };
  auto notifier = make_dbus_notifier(sender, refuse);
  auto shown = notifier->show(request(), {});
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "Resource temporarily unavailable (os error 11)");
}

}  // namespace
}  // namespace velmo::plugins::notification::linux_desktop
