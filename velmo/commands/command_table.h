#pragma once

// A command group as a table from command name to handler.

#include <concepts>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "velmo/ipc/command.h"

namespace velmo::commands {

// The answer, or the rejection text the page sees.
using Answer = std::expected<nlohmann::json, std::string>;
using CommandHandler = std::function<Answer(const ipc::Invocation&)>;

// One command of a table: a plain handler converts to one that runs where the table says.
struct Command {
  Command() = default;
  template <class F>
  requires std::constructible_from<CommandHandler, F> Command(F&& handler)
      : handler(std::forward<F>(handler)) {}  // NOLINT: converting on purpose

  CommandHandler handler;
  // Called by the bridge on one of the application's workers; the table's rule is then moot.
  bool asynchronous = false;
  // Work on the arguments that must not hold up the loop, such as reading the files they name:
  // when `needed` holds for a call, `run` changes its arguments on a worker, and the handler
  // then runs on the result where the table's rule says.
  struct ArgumentWork {
    std::function<bool(const nlohmann::json&)> needed;
    std::function<void(nlohmann::json&)> run;
  } before;
};

// A command whose handler may take its time: it runs on a worker (velmo/core/task_pool.h),
// never on the loop thread, and its answer goes back to the page on the loop.
Command asynchronous(CommandHandler handler);
// `handler` after `before`, which runs on a worker for the calls that need it.
Command after_work(CommandHandler handler, Command::ArgumentWork before);

using CommandMap = std::map<std::string, Command, std::less<>>;

enum class ThreadRule {
  any,   // runs on the bridge's thread
  loop,  // reads native state: moved onto the loop thread when called elsewhere
};

class CommandTable final : public ipc::CommandGroup {
 public:
  CommandTable(std::string name, CommandMap commands, ThreadRule rule = ThreadRule::any);

  std::string_view name() const override { return name_; }
  bool handle(const ipc::Invocation& call, ipc::Responder& responder) override;
  bool is_asynchronous(std::string_view command) const override;

 private:
  static void run_on_loop(const CommandHandler& handler, const ipc::Invocation& call,
                          std::shared_ptr<ipc::Responder> answer);
  void work_then_run(const Command& command, const ipc::Invocation& call, ipc::Responder responder);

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
