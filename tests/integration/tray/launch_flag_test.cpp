#include <gtest/gtest.h>

#include "src/lib/launch_flags.h"
#include "tests/integration/tray/tray_fixture.h"
#include "velmo/platform/process_arguments.h"

namespace orvanel {
namespace {

struct FlagCase {
  const char* name;
  std::vector<std::string> arguments;
  bool hidden = false;
  std::string fatal;  // part of the report when the walk must fail
};

class LaunchFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LaunchFlag, HidesTheWindowOnlyForTheExactFlag) {
  const FlagCase& row = GetParam();
  // Read right after set-up, before the exit clean-up hides every window.
  std::optional<bool> visible;
  int hides = -1;
  auto shell = testing::shell_app(row.arguments, [&](velmo::App& app, auto& backend) {
    EXPECT_NE(backend.tray_icon("main-tray"), nullptr) << "the tray comes first";
    visible = backend.window("main")->is_visible();
    hides = backend.window("main")->hide_calls();
    testing::then_exit(app.handle(), nullptr);
  });
  if (!row.fatal.empty()) {
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(shell.run(), velmo::FatalUnwind);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("a process argument is not valid UTF-8: " + row.fatal), std::string::npos)
        << report;
    EXPECT_NE(shell.backend->tray_icon("main-tray"), nullptr) << "the walk comes after the tray";
    EXPECT_EQ(shell.backend->window("main")->hide_calls(), 0);
    return;
  }
  EXPECT_EQ(shell.run(), 0);
  ASSERT_TRUE(visible);
  EXPECT_EQ(*visible, !row.hidden);
  EXPECT_EQ(hides, row.hidden ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchFlag,
    ::testing::Values(
        FlagCase{"NoArguments", {"/usr/bin/orvanel"}},
        FlagCase{"Flag", {"/usr/bin/orvanel", "--minimized"}, true},
        FlagCase{"AfterOthers", {"/usr/bin/orvanel", "--verbose", "--minimized"}, true},
        FlagCase{"TwiceHidesOnce", {"/usr/bin/orvanel", "--minimized", "--minimized"}, true},
        FlagCase{"ProgramPathCounts", {"--minimized"}, true},
        FlagCase{"Capitals", {"/usr/bin/orvanel", "--MINIMIZED"}},
        FlagCase{"OneCapital", {"/usr/bin/orvanel", "--Minimized"}},
        FlagCase{"OneDash", {"/usr/bin/orvanel", "-minimized"}},
        FlagCase{"WithValue", {"/usr/bin/orvanel", "--minimized=true"}},
        FlagCase{"Slash", {"/usr/bin/orvanel", "/minimized"}},
        FlagCase{"OneLetterShort", {"/usr/bin/orvanel", "--minimize"}},
        FlagCase{"TrailingSpace", {"/usr/bin/orvanel", "--minimized "}},
        FlagCase{"EmbeddedNul", {"/usr/bin/orvanel", std::string("--minimized\0", 12)}},
        FlagCase{
            "InvalidBefore", {"/usr/bin/orvanel", "caf\xe9", "--minimized"}, false, R"("caf\xe9")"},
        FlagCase{"InvalidWithoutFlag", {"/usr/bin/orvanel", "\"a\"\xff"}, false, R"("\"a\"\xff")"},
        FlagCase{
            "SurrogateBefore", {"/usr/bin/orvanel", "\xed\xa0\x80"}, false, R"("\xed\xa0\x80")"},
        FlagCase{"OverlongProgramPath",
                 {"/usr/bin/\xc0\xaforvanel", "--minimized"},
                 false,
                 R"("/usr/bin/\xc0\xaforvanel")"},
        FlagCase{"InvalidAfterIsHarmless", {"/usr/bin/orvanel", "--minimized", "\xff"}, true},
        FlagCase{"ValidNonAscii", {"/opt/客户/orvanel", "--minimized"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessArguments, ReadsThisProcessProgramPathFirst) {
  const auto arguments = velmo::platform::process_arguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments.front().find("tray_integration_tests"), std::string::npos)
      << arguments.front();
}

}  // namespace
}  // namespace orvanel
