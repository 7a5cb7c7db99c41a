#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velmo/core/bridge_script.h"
#include "velmo/core/context.h"
#include "velmo/core/events.h"
#include "velmo/core/handles.h"
#include "velmo/core/plugin.h"
#include "velmo/platform/backend.h"

namespace velmo {

class App;

using SetupHook = std::function<Result<void>(App&)>;
using WindowEventHook = std::function<void(const WindowHandle&, const WindowEvent&)>;
using RunEventHook = std::function<void(const AppHandle&, const RunEvent&)>;

// The built application. It owns the context, the plug-ins, the hooks, the event loop and every
// window; handlers reach it through AppHandle.
class App {
 public:
  explicit App(std::shared_ptr<detail::AppCore> core) : handle_(std::move(core)) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  const AppHandle& handle() const { return handle_; }
  const Context& context() const;
  const std::string& bridge_key() const;
  const BridgeScript& bridge_script() const;

  // On the thread that built the App. Creates the configured windows, calls the set-up hook
  // once, delivers events until an exit request, then raises the exit notice and runs the exit
  // clean-up; returns the exit code. A fatal failure inside the loop stops it and is rethrown
  // here as FatalUnwind.
  int run();

 private:
  AppHandle handle_;
};

// Runs the application and ends the process with its exit code; never returns.
[[noreturn]] void run_app(std::unique_ptr<App> app);

}  // namespace velmo
