#include <gtest/gtest.h>

#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {
namespace {

TEST(AppCommands, AnswerThePackageIdentity) {
  testing::run_table("app", {
                                {"version", "{}", true, R"("1.0.0")"},
                                {"name", "{}", true, R"("Orvanel")"},
                                {"velmo_version", "{}", true, R"("1.0.0")"},
                                {"identifier", "{}", true, R"("com.quillmere.crm")"},
                                {"bundle_type", "{}", true, "null"},
                                {"supports_multiple_windows", "{}", true, "true"},
                            });
}

TEST(AppCommands, ListenersAreRegisteredAndRemovedOnce) {
  testing::run_table(
      "app",
      {
          {"register_listener", R"({"event": "back-button", "handler": "__CHANNEL__:7"})", true,
           "null"},
          {"remove_listener", R"({"event": "back-button", "channelId": 7})", true, "null"},
          {"remove_listener", R"({"event": "back-button", "channelId": 7})", false,
           "no listener with channel id 7 for event `back-button`"},
          {"register_listener", R"({"event": "back-button", "handler": "__CHANNEL__:8"})", true,
           "null"},
          {"remove_listener", R"({"event": "other", "channelId": 8})", false,
           "no listener with channel id 8 for event `other`"},
          {"register_listener", R"({"handler": "__CHANNEL__:7"})", false,
           "invalid args `event` for command `register_listener`: command register_listener "
           "missing "
           "required key event"},
          {"register_listener", R"({"event": "e", "handler": "__CHANNEL__:x"})", false,
           "invalid args `handler` for command `register_listener`: invalid value: "
           "\"__CHANNEL__:x\", expected a string value of the format \"__CHANNEL__:<channel_id>\""},
          {"register_listener", R"({"event": "e", "handler": 7})", false,
           "invalid args `handler` for command `register_listener`: invalid value: 7, expected a "
           "string value of the format \"__CHANNEL__:<channel_id>\""},
          {"remove_listener", R"({"event": "e", "channelId": -1})", false,
           "invalid args `channelId` for command `remove_listener`: invalid value: integer `-1`, "
           "expected u32"},
      });
}

// Values built in process hold non-negative numbers as signed integers; a channel id given so
// is as good as one parsed from the page.
TEST(AppCommands, ChannelIdsBuiltInProcessAreAccepted) {
  testing::with_app([](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    using nlohmann::json;
    const auto registered = testing::call(registry, app, "app", "register_listener",
                                          R"({"event": "e", "handler": "__CHANNEL__:9"})");
    ASSERT_TRUE(registered.ok) << registered.value.dump();
    const std::vector<std::pair<json, std::string>> refused = {
        {json(std::int64_t{-9}), "invalid value: integer `-9`, expected u32"},
        {json(std::int64_t{4294967296}), "invalid value: integer `4294967296`, expected u32"},
    };
    for (const auto& [id, text] : refused) {
      const auto reply = testing::call_with(registry, app, "app", "remove_listener",
                                            json{{"event", "e"}, {"channelId", id}});
      EXPECT_FALSE(reply.ok) << id;
      EXPECT_EQ(reply.value, "invalid args `channelId` for command `remove_listener`: " + text);
    }
    const auto removed = testing::call_with(registry, app, "app", "remove_listener",
                                            json{{"event", "e"}, {"channelId", std::int64_t{9}}});
    EXPECT_TRUE(removed.ok) << removed.value.dump();
  });
}

TEST(BuiltinFacts, ComeFromTheFrameworkContext) {
  Context context;
  context.identifier = "com.quillmere.crm";
  context.package_name = "Orvanel";
  context.version = "1.2.3";
  context.publisher = "Quillmere";
  context.app_folders.local_data = "/data/com.quillmere.crm";
  WindowConfig main;
  main.window.label = "main";
  main.window.title = "Orvanel";
  main.window.size = {850, 850};
  main.window.decorations = false;
  main.always_on_top = true;
  main.focusable = false;
  context.windows.push_back(main);

  const auto facts = builtin_facts(context, std::filesystem::path("/opt/orvanel/orvanel"));
  EXPECT_EQ(facts.version, "1.2.3");
  EXPECT_EQ(facts.name, "Orvanel");
  EXPECT_EQ(facts.identifier, "com.quillmere.crm");
  EXPECT_EQ(facts.bundle_type, std::nullopt);
  EXPECT_EQ(facts.publisher, "Quillmere");
  EXPECT_EQ(facts.copyright_notice, std::nullopt);
  EXPECT_EQ(facts.folders.executable_dir, std::filesystem::path("/opt/orvanel"));
  EXPECT_EQ(facts.folders.app.local_data, std::filesystem::path("/data/com.quillmere.crm"));
  ASSERT_EQ(facts.windows.size(), 1u);
  const WindowTraits& traits = facts.windows[0];
  EXPECT_EQ(traits.label, "main");
  EXPECT_EQ(traits.title, "Orvanel");
  EXPECT_EQ(traits.size, (platform::LogicalSize{850, 850}));
  EXPECT_FALSE(traits.decorations);
  EXPECT_TRUE(traits.always_on_top);
  EXPECT_FALSE(traits.focusable);
  EXPECT_TRUE(traits.maximizable);
}

}  // namespace
}  // namespace velmo::commands
