#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/events.h"
#include "velmo/core/repeated_key.h"
#include "velmo/diag/error.h"

namespace velmo {

class App;
class AppHandle;

// A page command addressed to a plug-in: the part of "plugin:<name>|<command>" after the "|".
struct PluginCommand {
  std::string command;
  nlohmann::json args;
  std::vector<RepeatedKey> repeated_keys;  // inside `args`
  std::string window_label;
  std::string webview_label;
};

using PluginReply = std::move_only_function<void(Result<nlohmann::json>)>;

// Returns false when the command is not one of the plug-in's; `reply` is then left unused.
using PluginCommandHandler =
    std::function<bool(const AppHandle&, const PluginCommand&, PluginReply&)>;
// Runs once while the application is built, in registration order.
using PluginSetup = std::function<Result<void>(App&)>;
using PluginEventHandler = std::function<void(const AppHandle&, const RunEvent&)>;

struct PluginParts {
  std::string name;
  PluginCommandHandler commands;
  std::string page_script;  // empty: none
  PluginSetup setup;
  PluginEventHandler on_event;
  // Commands the bridge hands to the application's workers (velmo/core/task_pool.h): `commands`
  // is called there for them, and `reply` takes the answer from any thread.
  std::set<std::string, std::less<>> asynchronous_commands;
};

// Names a plug-in may not take: the core's own command group and the framework's name.
inline constexpr std::string_view reserved_plugin_names[] = {"core", "velmo"};

class Plugin {
 public:
  // Refuses a reserved name (compared byte for byte).
  static Result<Plugin> create(PluginParts parts);

  const std::string& name() const { return parts_.name; }
  const std::string& page_script() const { return parts_.page_script; }
  Result<void> set_up(App& app) const;
  bool handle_command(const AppHandle& app, const PluginCommand& command, PluginReply& reply) const;
  bool is_asynchronous(std::string_view command) const;
  void notify(const AppHandle& app, const RunEvent& event) const;

 private:
  explicit Plugin(PluginParts parts) : parts_(std::move(parts)) {}
  PluginParts parts_;
};

}  // namespace velmo
