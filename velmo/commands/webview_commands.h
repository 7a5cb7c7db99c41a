#pragma once

#include <memory>

#include "velmo/commands/builtin_facts.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

// "webview": the queries a page may make of a web view. Read on the loop thread.
std::shared_ptr<ipc::CommandGroup> make_webview_commands(std::shared_ptr<const BuiltinFacts> facts);

}  // namespace velmo::commands
