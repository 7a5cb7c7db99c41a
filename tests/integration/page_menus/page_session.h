#pragma once

// What a test page calls in one command group: answers that must come, refusals that must come.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {

struct PageSession {
  const ipc::CommandRegistry& registry;
  const AppHandle& app;
  std::string_view own_group;

  // `group` empty: the session's own group.
  nlohmann::json ok(std::string_view command, nlohmann::json args, std::string_view group = {}) {
    auto reply = testing::call_with(registry, app, group.empty() ? own_group : group, command,
                                    std::move(args));
    EXPECT_TRUE(reply.ok) << command << ": " << reply.value.dump();
    return reply.value;
  }
  std::string refused(std::string_view command, nlohmann::json args, std::string_view group = {}) {
    auto reply = testing::call_with(registry, app, group.empty() ? own_group : group, command,
                                    std::move(args));
    EXPECT_FALSE(reply.ok) << command << ": " << reply.value.dump();
    return reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump();
  }
};

}  // namespace velmo::commands
