#include "velmo/core/builder.h"

#include <algorithm>

#include "velmo/core/app_core.h"
#include "velmo/core/bridge_key.h"
#include "velmo/core/bridge_script.h"
#include "velmo/diag/fatal.h"
#include "velmo/diag/startup_marks.h"

namespace velmo {

Result<Builder> Builder::create(std::unique_ptr<platform::Backend> backend) {
  if (!backend) return fail(ErrorKind::invalid, "no backend");
  Builder builder;
  // The key comes first: nothing else of the run may exist without it.
  auto key = draw_bridge_key(*backend);
  if (!key) return std::unexpected(key.error());
  builder.bridge_key_ = std::move(*key);
  auto script =
      BridgeScript::fill(bridge_script_template(), {.encode_function = message_encode_function(),
                                                    .transport = backend->script_transport(),
                                                    .os_name = backend->os_name(),
                                                    .channel_fetch_command = channel_fetch_command,
                                                    .bridge_key = builder.bridge_key_});
  if (!script) return std::unexpected(script.error());
  builder.bridge_script_ = std::move(*script);
  builder.backend_ = std::move(backend);
  return builder;
}

Builder& Builder::plugin(PluginParts parts) {
  auto made = Plugin::create(std::move(parts));
  if (!made) fatal("valid plugin: " + made.error().message);
  return plugin(std::move(*made));
}

Builder& Builder::plugin(Plugin plugin) {
  std::erase_if(plugins_, [&](const Plugin& held) { return held.name() == plugin.name(); });
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::on_window_event(WindowEventHook hook) {
  window_event_hooks_.push_back(std::move(hook));
  return *this;
}

Builder& Builder::on_run_event(RunEventHook hook) {
  run_event_hooks_.push_back(std::move(hook));
  return *this;
}

Builder& Builder::page_bridge(std::shared_ptr<PageBridge> bridge) {
  page_bridge_ = std::move(bridge);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) && {
  if (!backend_) return fail(ErrorKind::invalid, "this builder was already built");
  auto loop = backend_->create_event_loop();
  if (!loop) return std::unexpected(loop.error());
  startup_mark("event loop");
  detail::AppParts parts{
      .backend = std::move(backend_),
      .loop = std::move(*loop),
      .context = std::move(context),
      .bridge_key = std::move(bridge_key_),
      .bridge_script = std::move(bridge_script_),
      .plugins = std::move(plugins_),
      .setup = setup_ ? std::move(setup_) : SetupHook([](App&) -> Result<void> { return {}; }),
      .window_event_hooks = std::move(window_event_hooks_),
      .run_event_hooks = std::move(run_event_hooks_),
      .page_bridge = std::move(page_bridge_),
  };
  auto core = std::make_shared<detail::AppCore>(std::move(parts));
  auto app = std::make_unique<App>(core);
  for (const auto& plugin : core->plugins()) {
    if (auto ready = plugin.set_up(*app); !ready) {
      return fail(ErrorKind::plugin,
                  "failed to initialise plugin `" + plugin.name() + "`: " + ready.error().message);
    }
  }
  return app;
}

}  // namespace velmo
