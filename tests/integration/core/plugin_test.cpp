#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/core/app_fixture.h"
#include "velmo/diag/fatal.h"

namespace velmo {
namespace {

PluginParts recording(std::string name, std::vector<std::string>& log, std::string tag = {},
                      bool fails = false) {
  PluginParts parts;
  parts.name = name;
  parts.setup = [&log, name, tag, fails](App&) -> Result<void> {
    log.push_back(name + tag);
    if (fails) return fail(ErrorKind::plugin, "no lock");
    return {};
  };
  return parts;
}

std::vector<std::string> names(const Builder& builder) {
  std::vector<std::string> out;
  for (const auto& plugin : builder.plugins()) out.push_back(plugin.name());
  return out;
}

TEST(Plugins, AreInitialisedAtBuildInRegistrationOrder) {
  std::vector<std::string> log;
  auto made = testing::make_builder();
  made.builder.plugin(recording("single-instance", log))
      .plugin(recording("notification", log))
      .plugin(recording("autostart", log));
  EXPECT_TRUE(log.empty()) << "nothing runs before the build";
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(log, (std::vector<std::string>{"single-instance", "notification", "autostart"}));
  EXPECT_TRUE(made.backend->windows().empty()) << "no window before the loop runs";
}

TEST(Plugins, ASecondRegistrationOfANameReplacesTheFirstAndMovesToTheEnd) {
  std::vector<std::string> log;
  auto made = testing::make_builder();
  made.builder.plugin(recording("a", log, "1"))
      .plugin(recording("b", log))
      .plugin(recording("a", log, "2"));
  EXPECT_EQ(names(made.builder), (std::vector<std::string>{"b", "a"}));
  auto app = testing::build(std::move(made.builder));
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a2"}));
}

TEST(Plugins, TheFirstFailingSetUpFailsTheBuildAndStopsTheRest) {
  std::vector<std::string> log;
  auto made = testing::make_builder();
  made.builder.plugin(recording("a", log))
      .plugin(recording("b", log, "", true))
      .plugin(recording("c", log));
  auto app = std::move(made.builder).build(testing::main_window_context());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message, "failed to initialise plugin `b`: no lock");
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(Plugins, ReservedNamesAreRefusedByteForByte) {
  struct Case {
    std::string name;
    bool refused;
  };
  const Case cases[] = {
      {"core", true},   {"velmo", true},   {"Core", false}, {"VELMO", false},
      {"core ", false}, {" velmo", false}, {"cor", false},  {"single-instance", false},
  };
  for (const auto& c : cases) {
    auto plugin = Plugin::create({.name = c.name});
    EXPECT_EQ(!plugin, c.refused) << '"' << c.name << '"';
    if (!plugin) {
      EXPECT_EQ(plugin.error().message,
                "plugin name `" + c.name + "` is reserved by the framework");
    }
  }
}

TEST(Plugins, RegisteringAReservedNameIsFatalWithTheGuardsText) {
  auto made = testing::make_builder();
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(made.builder.plugin(PluginParts{.name = "velmo"}), FatalUnwind);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\nvalid plugin: plugin name `velmo` is reserved by the framework\n"),
            std::string::npos)
      << report;
}

TEST(Plugins, PageScriptsFollowTheBridgeAndContextScripts) {
  auto made = testing::make_builder();
  made.builder.plugin(PluginParts{.name = "with-script", .page_script = "plugin();"})
      .plugin(PluginParts{.name = "without-script"});
  auto context = testing::main_window_context();
  context.page_scripts = {"api();", "extra();"};
  auto app = testing::build(std::move(made.builder), std::move(context));
  app->handle().exit(0);
  ASSERT_EQ(app->run(), 0);
  auto* webview = made.backend->webview("main");
  ASSERT_NE(webview, nullptr);
  const auto& scripts = webview->options().initialization_scripts;
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[0], app->bridge_script().for_webview("main", "main").value());
  EXPECT_EQ(scripts[1], "api();");
  EXPECT_EQ(scripts[2], "extra();");
  EXPECT_EQ(scripts[3], "plugin();");
}

}  // namespace
}  // namespace velmo
