#include "velmo/plugins/autostart/facility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/unit/autostart/memory_registry.h"
#include "tests/unit/single_instance/environment_variable.h"
#include "tests/unit/single_instance/temp_folder.h"
#include "velmo/core/app.h"
#include "velmo/core/app_core.h"
#include "velmo/core/builder.h"
#include "velmo/platform/headless/headless_backend.h"
#include "velmo/plugins/autostart/registry/registry_startup_list.h"
#include "velmo/plugins/autostart/registry/registry_values.h"

namespace velmo::plugins::autostart {
namespace {

using json = nlohmann::json;
using registry::Hive;
using single_instance::testing_support::EnvironmentVariable;
using single_instance::testing_support::TempFolder;
using testing_support::MemoryRegistry;

const std::u16string run_key(registry::start_key);

Context context_for(Result<std::filesystem::path> executable) {
  Context context;
  context.identifier = "com.quillmere.crm";
  context.package_name = "Orvanel";
  context.executable_path = std::move(executable);
  return context;
}

Result<std::unique_ptr<App>> build(FacilityOptions options, Context context) {
  auto builder = Builder::create(platform::headless::make_headless_backend());
  if (!builder) return std::unexpected(builder.error());
  builder->plugin(autostart_facility(std::move(options)));
  return std::move(*builder).build(std::move(context));
}

// What the facility's handler answers for `command`: "ok <JSON>", "rejected <text>", or "not
// the facility's" for a name the bridge then rejects as not found.
std::string page_call(App& app, const std::string& command) {
  for (const auto& plugin : app.handle().core()->plugins()) {
    if (plugin.name() != facility_name) continue;
    std::string answer = "no answer";
    PluginReply reply = [&](Result<json> result) {
      answer = result ? "ok " + result->dump() : "rejected " + result.error().message;
    };
    if (!plugin.handle_command(app.handle(), PluginCommand{.command = command}, reply)) {
      return "not the facility's";
    }
    return answer;
  }
  return "the facility is not registered";
}

struct RegistryFixture {
  std::shared_ptr<MemoryRegistry> registry = std::make_shared<MemoryRegistry>();
  int lists_made = 0;
  FacilityOptions options(std::optional<std::string> name = std::nullopt) {
    return FacilityOptions{.launch_arguments = {"--minimized"},
                           .entry_name = std::move(name),
                           .startup_list = [this](const Context&) -> std::unique_ptr<StartupList> {
                             ++lists_made;
                             return std::make_unique<registry::RegistryStartupList>(registry);
                           }};
  }
};

TEST(AutostartFacility, NamesTheEntryAfterThePackageAndStartsTheRunningExecutableMinimised) {
  RegistryFixture fixture;
  auto app = build(fixture.options(), context_for("C:\\Program Files\\Orvanel\\orvanel.exe"));
  ASSERT_TRUE(app) << app.error().message;
  EXPECT_TRUE(fixture.registry->opened(Hive::local_machine).empty()) << "set-up read the lists";
  EXPECT_TRUE(fixture.registry->opened(Hive::current_user).empty()) << "set-up read the lists";

  EXPECT_EQ(page_call(**app, "enable"), "ok null");
  const auto value = fixture.registry->get(Hive::local_machine, run_key, u"Orvanel");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->data,
            registry::start_value_data(Entry{.name = "Orvanel",
                                             .program = "C:\\Program Files\\Orvanel\\orvanel.exe",
                                             .arguments = {"--minimized"}}));
  EXPECT_EQ(page_call(**app, "is_enabled"), "ok true");
  EXPECT_EQ(page_call(**app, "disable"), "ok null");
  EXPECT_EQ(page_call(**app, "is_enabled"), "ok false");
  EXPECT_EQ(page_call(**app, "Enable"), "not the facility's");
  EXPECT_EQ(fixture.lists_made, 1);
}

TEST(AutostartFacility, ItsThreeCommandsAndOnlyThoseRunOnTheWorkers) {
  RegistryFixture fixture;
  auto app = build(fixture.options(), context_for("/opt/orvanel"));
  ASSERT_TRUE(app);
  for (const auto& plugin : (*app)->handle().core()->plugins()) {
    if (plugin.name() != facility_name) continue;
    for (const char* command : {"enable", "disable", "is_enabled"}) {
      EXPECT_TRUE(plugin.is_asynchronous(command)) << command;
    }
    for (const char* command : {"Enable", "isEnabled", "is_enabled ", ""}) {
      EXPECT_FALSE(plugin.is_asynchronous(command)) << command;
    }
  }
}

TEST(AutostartFacility, AGivenNameWinsOverThePackageName) {
  RegistryFixture fixture;
  auto app = build(fixture.options("Orvanel Beta"), context_for("/opt/orvanel"));
  ASSERT_TRUE(app);
  ASSERT_EQ(page_call(**app, "enable"), "ok null");
  EXPECT_TRUE(fixture.registry->get(Hive::local_machine, run_key, u"Orvanel Beta"));
  EXPECT_FALSE(fixture.registry->get(Hive::local_machine, run_key, u"Orvanel"));
}

TEST(AutostartFacility, WithoutTheExecutablePathTheBuildFailsWithItsError) {
  RegistryFixture fixture;
  auto app =
      build(fixture.options(), context_for(fail(ErrorKind::system, "cannot read /proc/self/exe")));
  ASSERT_FALSE(app);
  EXPECT_NE(app.error().message.find("cannot read /proc/self/exe"), std::string::npos)
      << app.error().message;
  EXPECT_EQ(fixture.lists_made, 0);
}

TEST(AutostartFacility, OnLinuxActsOnTheXdgFoldersOfTheEnvironment) {
  TempFolder temp;
  EnvironmentVariable dirs("XDG_CONFIG_DIRS", (temp.path() / "xdg").c_str());
  EnvironmentVariable home("XDG_CONFIG_HOME", (temp.path() / "config").c_str());
  auto app = build({.launch_arguments = {"--minimized"}}, context_for("/opt/Orvanel/orvanel"));
  ASSERT_TRUE(app);
  ASSERT_EQ(page_call(**app, "enable"), "ok null");
  std::ifstream in(temp.path() / "xdg" / "autostart" / "Orvanel.desktop");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\nExec=\"/opt/Orvanel/orvanel\" --minimized\n"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("\nIcon=com.quillmere.crm\n"), std::string::npos) << text.str();
  EXPECT_EQ(page_call(**app, "disable"), "ok null");
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "xdg" / "autostart" / "Orvanel.desktop"));
}

}  // namespace
}  // namespace velmo::plugins::autostart
