/*
 * Looks up a call's handler by name and decides on which thread it runs. CommandTable::handle
 * first sends calls that need argument work to a worker, then runs the handler in place or queues
 * it for the loop. Each of these paths ends in run, which turns the handler's Answer into a
 * resolve or a reject. Queued tasks carry copies of the handler and the call and hold the
 * application only weakly, taking a strong handle again when they start.
 */
#include "velmo/commands/command_table.h"

#include <memory>
#include <utility>

#include "velmo/core/task_pool.h"

namespace velmo::commands {
namespace {

void run(const CommandHandler& handler, const ipc::Invocation& call,
         const ipc::Responder& responder) {
  Answer answer;
  try {
    // Only exceptions derived from std::exception are caught; anything else a handler throws
    // leaves this function.
    answer = handler(call);
  } catch (const std::exception& error) {
    // A handler bug must still answer the page, not leave its promise to the destructor.
    answer = std::unexpected(ipc::handler_failure_text(error.what()));
  }
  if (answer) {
    responder.resolve(std::move(*answer));
  } else {
    responder.reject(nlohmann::json(std::move(answer.error())));
  }
}

}  // namespace

Command asynchronous(CommandHandler handler) {
  Command command(std::move(handler));
  command.asynchronous = true;
  return command;
}

Command after_work(CommandHandler handler, Command::ArgumentWork before) {
  Command command(std::move(handler));
  command.before = std::move(before);
  return command;
}

CommandTable::CommandTable(std::string name, CommandMap commands, ThreadRule rule)
    : name_(std::move(name)), commands_(std::move(commands)), rule_(rule) {}

bool CommandTable::handle(const ipc::Invocation& call, ipc::Responder& responder) {
  auto found = commands_.find(call.command);
  // False tells the caller that the name is not in this table; the responder has not been touched
  // or moved from.
  if (found == commands_.end()) return false;
  const Command& command = found->second;
  // Tested before the thread rule, since the arguments have to be changed before the handler sees
  // them, even for a call already on the loop thread.
  if (command.before.needed && command.before.needed(call.args)) {
    work_then_run(command, call, std::move(responder));
    return true;
  }
  // The handler runs in place if it is asynchronous, if the table accepts any thread, or if this
  // already is the loop thread. What remains is a loop-bound handler called from elsewhere.
  if (command.asynchronous || rule_ == ThreadRule::any || call.app.is_loop_thread()) {
    run(command.handler, call, responder);
    return true;
  }
  // Shared, because both the queued task and the failure path after posting need the responder.
  run_on_loop(command.handler, call, std::make_shared<ipc::Responder>(std::move(responder)));
  return true;
}

void CommandTable::run_on_loop(const CommandHandler& handler, const ipc::Invocation& call,
                               std::shared_ptr<ipc::Responder> answer) {
  // The queued task must not own the application: the loop that holds it belongs to it.
  std::weak_ptr<detail::AppCore> app = call.app.core();
  ipc::Invocation queued = call;
  // The copied call would carry an owning handle into the queue; it is emptied here and filled
  // again from the weak pointer when the task runs.
  queued.app = AppHandle(nullptr);
  auto posted = call.app.post([handler, queued = std::move(queued), app, answer]() mutable {
    auto core = app.lock();
    if (!core) return;  // the responder's own rejection tells the page
    queued.app = AppHandle(std::move(core));
    run(handler, queued, *answer);
  });
  // Once the loop has ended the page still hears why.
  if (!posted) answer->reject(posted.error());
}

void CommandTable::work_then_run(const Command& command, const ipc::Invocation& call,
                                 ipc::Responder responder) {
  auto answer = std::make_shared<ipc::Responder>(std::move(responder));
  // Queued, the task must not own the application that owns the workers.
  std::weak_ptr<detail::AppCore> app = call.app.core();
  ipc::Invocation queued = call;
  queued.app = AppHandle(nullptr);
  // The handler, work and rule are copied into the task, so it does not refer back to this table.
  auto submitted =
      call.app.tasks().submit([handler = command.handler, work = command.before.run, rule = rule_,
                               queued = std::move(queued), app, answer]() mutable {
        auto core = app.lock();
        if (!core) return;
        queued.app = AppHandle(std::move(core));
        // Changes the task's own copy of the arguments; the caller's Invocation stays as it was.
        work(queued.args);
        if (rule == ThreadRule::any) {
          run(handler, queued, *answer);
        } else {
          // Still on the worker, so the call is queued a second time, now for the loop, with the
          // changed arguments.
          run_on_loop(handler, queued, answer);
        }
      });
  if (!submitted) answer->reject(submitted.error());
}

bool CommandTable::is_asynchronous(std::string_view command) const {
  auto found = commands_.find(command);
  // An unknown name counts as not asynchronous.
  return found != commands_.end() && found->second.asynchronous;
}

}  // namespace velmo::commands
