#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "tests/integration/tray/tray_fixture.h"
#include "velmo/core/tray.h"

namespace orvanel {
namespace {

using velmo::platform::headless::HeadlessBackend;
using velmo::platform::headless::PostFault;
using Fault = PostFault;

// Set-up from another thread posts each step: items "show" and "quit", the menu, the two
// appends and the tray build, in that order, so the nth post is the nth step.
struct FailureCase {
  const char* name;
  std::deque<PostFault> posts;
  int refused_menu_change = 0;  // nth append refused by the menu facility
  bool tray_fails = false;
  std::string text;
  bool menu_made = false;
};

const std::string handover = "runtime error: failed to send message to the webview";
const std::string no_reply = "failed to receive message";

class SetupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SetupFailure, ReturnsTheTextAndReleasesWhatItMade) {
  const FailureCase& row = GetParam();
  auto made = velmo::testing::make_builder();
  HeadlessBackend& backend = *made.backend;
  if (row.refused_menu_change) backend.refuse_menu_change(row.refused_menu_change, "no room");
  if (row.tray_fails) backend.fail_next_tray_icon("cannot create the hidden window");
  std::thread side;
  std::unique_ptr<velmo::App> app;
  std::optional<velmo::Error> error;
  std::vector<std::string> log;
  made.builder.setup([&](velmo::App&) -> velmo::Result<void> {
    // The App given to the hook lives only as long as the hook; the test's own one stays.
    side = std::thread([&, &running = *app] {
      backend.fault_posts(row.posts);
      auto done = setup_shell_with_arguments(running, testing::no_flags);
      if (!done) error = done.error();
      // The released menu goes on the loop; this waits for it.
      (void)velmo::run_on_loop<void>(running.handle(), [&]() -> velmo::Result<void> {
        log = backend.log()->entries();
        EXPECT_EQ(backend.log()->off_loop_entries, 0) << "native parts go on the loop thread";
        EXPECT_FALSE(velmo::find_tray_icon(running.handle(), "main-tray"));
        EXPECT_EQ(running.handle().resources().size(), 0u);
        return {};
      });
      running.handle().exit(0);
    });
    return {};
  });
  app = velmo::testing::build(std::move(made.builder), testing::shell_context());
  EXPECT_EQ(app->run(), 0);
  side.join();
  ASSERT_TRUE(error) << "set-up succeeded";
  EXPECT_EQ(error->message, row.text);
  std::vector<std::string> expected;
  if (row.menu_made) expected.push_back("menu 1 destroyed");
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetupFailure,
    ::testing::Values(
        FailureCase{"ShowNotHandedOver", {Fault::refuse}, 0, false, handover},
        FailureCase{"ShowDropped", {Fault::drop}, 0, false, no_reply},
        FailureCase{"QuitNotHandedOver", {Fault::none, Fault::refuse}, 0, false, handover},
        FailureCase{"QuitDropped", {Fault::none, Fault::drop}, 0, false, no_reply},
        FailureCase{
            "MenuNotHandedOver", {Fault::none, Fault::none, Fault::refuse}, 0, false, handover},
        FailureCase{"MenuDropped", {Fault::none, Fault::none, Fault::drop}, 0, false, no_reply},
        FailureCase{"AppendShowRefused", {}, 1, false, "menu error: no room", true},
        FailureCase{"AppendQuitRefused", {}, 2, false, "menu error: no room", true},
        FailureCase{"AppendQuitDropped",
                    {Fault::none, Fault::none, Fault::none, Fault::none, Fault::drop},
                    0,
                    false,
                    no_reply,
                    true},
        FailureCase{
            "BuildNotHandedOver",
            {Fault::none, Fault::none, Fault::none, Fault::none, Fault::none, Fault::refuse},
            0,
            false,
            handover,
            true},
        FailureCase{
            "BuildFails", {}, 0, true, "tray icon error: cannot create the hidden window", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanel
