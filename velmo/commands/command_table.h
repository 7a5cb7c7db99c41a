#pragma once

// A command group as a table from command name to handler.

#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "velmo/ipc/command.h"

namespace velmo::commands {

// The answer, or the rejection text the page sees.
using Answer = std::expected<nlohmann::json, std::string>;
using CommandHandler = std::function<Answer(const ipc::Invocation&)>;
using CommandMap = std::map<std::string, CommandHandler, std::less<>>;

enum class ThreadRule {
  any,   // runs on the bridge's thread
  loop,  // reads native state: moved onto the loop thread when called elsewhere
};

class CommandTable final : public ipc::CommandGroup {
 public:
  CommandTable(std::string name, CommandMap commands, ThreadRule rule = ThreadRule::any);

  std::string_view name() const override { return name_; }
  bool handle(const ipc::Invocation& call, ipc::Responder& responder) override;

 private:
  std::string name_;
  CommandMap commands_;
  ThreadRule rule_;
};

// Unwraps an argument or returns its rejection from the enclosing handler.
#define VELMO_ARG(var, expr)                                            \
  auto var##_arg = (expr);                                              \
  if (!var##_arg) return std::unexpected(std::move(var##_arg.error())); \
  auto& var = *var##_arg

}  // namespace velmo::commands
