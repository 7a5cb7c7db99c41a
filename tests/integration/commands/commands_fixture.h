#pragma once

// Runs built-in command groups inside an application on the headless backend.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/integration/core/app_fixture.h"
#include "velmo/commands/builtin_facts.h"
#include "velmo/commands/register_builtin_commands.h"
#include "velmo/ipc/command.h"

namespace velmo::commands::testing {

struct Reply {
  bool known = false;
  bool answered = false;
  bool ok = false;
  nlohmann::json value;
};

// One row of a group's table: `args` is JSON text as the page would send it, `expected` the
// JSON text of the answer (ok) or the exact rejection text.
struct Case {
  std::string command;
  std::string args;
  bool ok;
  std::string expected;
};

inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.command << " " << c.args;
}

inline BuiltinFacts test_facts() {
  BuiltinFacts facts;
  facts.version = "1.0.0";
  facts.name = "Orvanel";
  facts.identifier = "com.quillmere.crm";
  auto& system = facts.folders.system;
  system.home = "/home/ada";
  system.config = "/home/ada/.config";
  system.data = "/home/ada/.local/share";
  system.local_data = "/home/ada/.local/share";
  system.cache = "/home/ada/.cache";
  system.font = "/home/ada/.local/share/fonts";
  system.runtime = "/run/user/1000";
  system.temp = "/tmp";
  system.download = "/home/ada/Downloads";
  system.audio = "/home/ada/Music";
  facts.folders.executable_dir = "/opt/orvanel";
  facts.folders.app.config = "/home/ada/.config/com.quillmere.crm";
  facts.folders.app.data = "/home/ada/.local/share/com.quillmere.crm";
  facts.folders.app.local_data = "/home/ada/.local/share/com.quillmere.crm";
  facts.folders.app.cache = "/home/ada/.cache/com.quillmere.crm";
  facts.folders.app.log = "/home/ada/.local/share/com.quillmere.crm/logs";
  facts.windows.push_back(WindowTraits{.label = "main", .title = "Orvanel", .size = {850, 850}});
  facts.working_directory = "/work/dir";
  return facts;
}

// Builds an application with the window "main", registers the groups with `facts` (the
// headless natives when none are given) and runs `body` in its set-up, on the loop thread.
inline void with_app(
    const std::function<void(const AppHandle&, platform::headless::HeadlessBackend&,
                             const ipc::CommandRegistry&)>& body,
    std::optional<BuiltinFacts> facts = std::nullopt) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  ipc::CommandRegistry registry;
  register_builtin_commands(registry, facts ? std::move(*facts) : test_facts());
  made.builder.setup([&](App& app) -> Result<void> {
    body(app.handle(), *backend, registry);
    app.handle().exit(0);
    return {};
  });
  auto app = velmo::testing::build(std::move(made.builder));
  EXPECT_EQ(app->run(), 0);
}

// Calls "plugin:<group>|<command>" from the web view "main" and collects its answer. `args`
// as built in process, where numbers are signed whatever their sign.
inline Reply call_with(const ipc::CommandRegistry& registry, const AppHandle& app,
                       std::string_view group, std::string_view command, nlohmann::json args) {
  auto webview = app.webview("main");
  EXPECT_TRUE(webview.has_value());
  ipc::Invocation invocation{std::string(group),
                             std::string(command),
                             std::move(args),
                             {},
                             webview->window(),
                             *webview,
                             app};
  auto reply = std::make_shared<Reply>();
  ipc::Responder responder([reply](bool ok, nlohmann::json value) {
    reply->answered = true;
    reply->ok = ok;
    reply->value = std::move(value);
  });
  auto* found = registry.find(group);
  EXPECT_NE(found, nullptr) << group;
  if (found == nullptr) return *reply;
  reply->known = found->handle(invocation, responder);
  // An unknown command leaves the responder to the bridge; drop it unseen.
  if (!reply->known) reply->answered = false;
  return *reply;
}

// As call_with, with `args` as JSON text the page would send.
inline Reply call(const ipc::CommandRegistry& registry, const AppHandle& app,
                  std::string_view group, std::string_view command, std::string_view args) {
  return call_with(registry, app, group, command, nlohmann::json::parse(args));
}

// Checks one table row against its answer.
inline void expect_answer(const Reply& reply, const Case& c) {
  ASSERT_TRUE(reply.known) << c.command;
  ASSERT_TRUE(reply.answered) << c.command;
  EXPECT_EQ(reply.ok, c.ok) << c.command << " " << c.args << " -> " << reply.value.dump();
  if (c.ok) {
    EXPECT_EQ(reply.value, nlohmann::json::parse(c.expected)) << c.command << " " << c.args;
  } else {
    EXPECT_EQ(reply.value, nlohmann::json(c.expected)) << c.command << " " << c.args;
  }
}

inline void run_table(std::string_view group, const std::vector<Case>& cases,
                      std::optional<BuiltinFacts> facts = std::nullopt) {
  with_app(
      [&](const AppHandle& app, platform::headless::HeadlessBackend&,
          const ipc::CommandRegistry& registry) {
        for (const auto& c : cases) {
          SCOPED_TRACE(c.command + " " + c.args);
          expect_answer(call(registry, app, group, c.command, c.args), c);
        }
      },
      std::move(facts));
}

}  // namespace velmo::commands::testing
