#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velmo/core/app.h"
#include "velmo/core/bridge_script.h"
#include "velmo/core/page_bridge.h"

namespace velmo {

class Builder {
 public:
  // Draws the bridge key first, then fills the bridge script from it and the backend's transport.
  static Result<Builder> create(std::unique_ptr<platform::Backend> backend);

  // Registers a plug-in: any plug-in of the same name is removed, then this one appended.
  // A reserved name is fatal ("valid plugin: ...").
  Builder& plugin(PluginParts parts);
  Builder& plugin(Plugin plugin);
  // Replaces the default set-up hook, which does nothing and succeeds.
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);
  Builder& on_run_event(RunEventHook hook);
  // The native end of the command bridge; without one, pages get no answers.
  Builder& page_bridge(std::shared_ptr<PageBridge> bridge);

  // Makes the event loop on the calling thread, takes over the context and initialises the
  // plug-ins in registration order; the first failure fails the build.
  Result<std::unique_ptr<App>> build(Context context) &&;

  const std::string& bridge_key() const { return bridge_key_; }
  const BridgeScript& bridge_script() const { return bridge_script_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  Builder() = default;

  std::unique_ptr<platform::Backend> backend_;
  std::string bridge_key_;
  BridgeScript bridge_script_;
  std::vector<Plugin> plugins_;
  SetupHook setup_;
  std::vector<WindowEventHook> window_event_hooks_;
  std::vector<RunEventHook> run_event_hooks_;
  std::shared_ptr<PageBridge> page_bridge_;
};

}  // namespace velmo
