#include "velmo/plugins/single_instance/facility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "environment_variable.h"
#include "temp_folder.h"
#include "velmo/core/builder.h"
#include "velmo/platform/headless/headless_backend.h"
#include "velmo/platform/process_arguments.h"
#include "velmo/plugins/single_instance/linux/instance_lock.h"
#include "velmo/plugins/single_instance/linux/process_info.h"
#include "velmo/plugins/single_instance/linux/socket_listener.h"
#include "velmo/plugins/single_instance/linux/socket_sender.h"
#include "velmo/plugins/single_instance/protocol/hand_off.h"

namespace velmo::plugins::single_instance {
namespace {

using namespace std::chrono_literals;
using namespace linux_impl;
using testing_support::EnvironmentVariable;
using testing_support::TempFolder;

constexpr const char* identifier = "com.example.app";

struct Call {
  std::vector<std::string> arguments;
  std::string directory;
  std::thread::id thread;
};

Result<std::unique_ptr<App>> build_app(SecondInstanceCallback callback, FacilityOptions options) {
  auto builder = Builder::create(platform::headless::make_headless_backend());
  if (!builder) return std::unexpected(builder.error());
  builder->plugin(single_instance_facility(std::move(callback), std::move(options)));
  Context context;
  context.identifier = identifier;
  return std::move(*builder).build(std::move(context));
}

class SingleInstanceFacility : public ::testing::Test {
 protected:
  FacilityOptions options() const {
    FacilityOptions options;
    options.platform.folder = folder.path();
    return options;
  }
  std::filesystem::path lock_file() const { return folder.path() / "com.example.app-sim"; }
  std::filesystem::path socket_file() const { return folder.path() / "com.example.app-siw"; }

  TempFolder folder;
};

TEST_F(SingleInstanceFacility, FirstCopyTakesHandOffsOnTheLoopThreadAndLetsGoAtExit) {
  std::vector<Call> calls;
  auto app = build_app(
      [&](const AppHandle& handle, std::vector<std::string> arguments, std::string directory) {
        calls.push_back({std::move(arguments), std::move(directory), std::this_thread::get_id()});
        if (calls.size() == 2) handle.exit(0);
      },
      options());
  ASSERT_TRUE(app.has_value()) << app.error().message;
  EXPECT_EQ(InstanceLock::try_take(lock_file()).state(), LockState::held_elsewhere);

  // Sent before the loop runs: the hand-offs wait for it, as window messages would.
  std::thread second_copy([&] {
    SocketSenderPlatform sender(socket_file());
    const std::vector<std::string> arguments = {"/usr/bin/app", "--minimized"};
    EXPECT_EQ(send_hand_off(sender, encode_hand_off("/home/u", arguments)).outcome,
              SendOutcome::answered);
    const std::string bar = "/srv|/usr/bin/app";
    for (std::uint64_t tag : {std::uint64_t{99}, tag_bar_joined}) {
      auto link = sender.find_receiver();
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(
          link->send(tag, std::span(reinterpret_cast<const std::uint8_t*>(bar.data()), bar.size()),
                     5s),
          SendOutcome::answered);
    }
  });
  EXPECT_EQ((*app)->run(), 0);
  second_copy.join();

  ASSERT_EQ(calls.size(), 2u) << "the unknown tag calls nobody";
  EXPECT_EQ(calls[0].directory, "/home/u");
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"/usr/bin/app", "--minimized"}));
  EXPECT_EQ(calls[1].directory, "/srv");
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"/usr/bin/app"}));
  for (const Call& call : calls) EXPECT_EQ(call.thread, std::this_thread::get_id());

  // After the exit clean-up the next copy starts as the first one.
  EXPECT_FALSE(std::filesystem::exists(socket_file()));
  EXPECT_EQ(InstanceLock::try_take(lock_file()).state(), LockState::taken);
}

TEST_F(SingleInstanceFacility, SecondCopyHandsOverDirectoryAndArgumentsThenEnds) {
  const InstanceLock first_copy = InstanceLock::try_take(lock_file());
  ASSERT_EQ(first_copy.state(), LockState::taken);
  std::mutex mutex;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> frames;
  auto listener = SocketListener::create(
      socket_file(), [&](std::uint32_t tag, std::span<const std::uint8_t> payload) {
        std::lock_guard lock(mutex);
        frames.emplace_back(tag, std::vector<std::uint8_t>(payload.begin(), payload.end()));
        return std::uint32_t{1};
      });
  ASSERT_TRUE(listener.has_value());
  std::atomic<bool> stop{false};
  std::thread serving([&] {
    while (!stop) (*listener)->poll_once(10ms);
  });

  int ended = 0;
  int called = 0;
  FacilityOptions second = options();
  second.end_second_copy = [&](const AppHandle&) { ++ended; };
  auto app = build_app([&](const AppHandle&, auto, auto) { ++called; }, std::move(second));
  stop = true;
  serving.join();

  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(called, 0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, tag_zero_separated);
  EXPECT_EQ(frames[0].second, encode_hand_off(current_directory(), platform::process_arguments()));
  EXPECT_FALSE(platform::process_arguments().empty());
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The trace is for development builds: only the application's option turns it on, whatever the
// environment says.
TEST_F(SingleInstanceFacility, HandOffTraceIsWrittenOnlyWhenTheOptionIsOn) {
  const auto trace = folder.path() / "trace.log";
  const EnvironmentVariable set("VELMO_SINGLE_INSTANCE_LOG", trace.c_str());
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "option on" : "option off");
    std::filesystem::remove(trace);
    {
      FacilityOptions first = options();
      first.hand_off_log = on;
      auto app = build_app([](const AppHandle& handle, auto, auto) { handle.exit(0); }, first);
      ASSERT_TRUE(app.has_value()) << app.error().message;
      std::thread second_copy([&] {
        SocketSenderPlatform sender(socket_file());
        const std::vector<std::string> arguments = {"/usr/bin/app"};
        EXPECT_EQ(send_hand_off(sender, encode_hand_off("/", arguments)).outcome,
                  SendOutcome::answered);
      });
      EXPECT_EQ((*app)->run(), 0);
      second_copy.join();
    }
    {
      // A second copy whose first copy has no socket: it searches, gives up and says so.
      const InstanceLock first_copy = InstanceLock::try_take(lock_file());
      ASSERT_EQ(first_copy.state(), LockState::taken);
      FacilityOptions second = options();
      second.hand_off_log = on;
      second.end_second_copy = [](const AppHandle&) {};
      ASSERT_TRUE(build_app([](const AppHandle&, auto, auto) {}, std::move(second)).has_value());
    }
    const auto lines = lines_of(trace);
    if (!on) {
      EXPECT_FALSE(std::filesystem::exists(trace)) << ::testing::PrintToString(lines);
      continue;
    }
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "received arguments=1");
    EXPECT_TRUE(lines[1].starts_with("sent outcome=not_found searches=40 ms=")) << lines[1];
  }
}

TEST_F(SingleInstanceFacility, SecondCopyWithoutReachableFirstCopyExitsWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const InstanceLock first_copy = InstanceLock::try_take(lock_file());
  ASSERT_EQ(first_copy.state(), LockState::taken);
  // No socket: the copy searches 40 times, then runs the exit clean-up and ends. A resource
  // registered earlier in the build says so on standard error when that clean-up releases it.
  EXPECT_EXIT(
      {
        auto builder = Builder::create(platform::headless::make_headless_backend());
        if (!builder) std::abort();
        builder->plugin(PluginParts{.name = "earlier",
                                    .commands = {},
                                    .page_script = {},
                                    .setup = [&](App& app) -> Result<void> {
                                      app.handle().resources().add(make_resource(
                                          [] { std::fputs("released by the clean-up", stderr); }));
                                      return {};
                                    },
                                    .on_event = {}});
        builder->plugin(single_instance_facility([](const AppHandle&, auto, auto) {}, options()));
        Context context;
        context.identifier = identifier;
        (void)std::move(*builder).build(std::move(context));
        std::abort();  // a second copy never gets here
      },
      ::testing::ExitedWithCode(0), "released by the clean-up");
}

}  // namespace
}  // namespace velmo::plugins::single_instance
