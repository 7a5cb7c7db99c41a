#pragma once

// An application on the headless backend with the command bridge and a small test group.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/grant_table.h"
#include "velmo/core/builder.h"
#include "velmo/ipc/bridge.h"
#include "velmo/platform/headless/headless_backend.h"

namespace velmo::ipc::testing {

inline constexpr const char* kOwnOrigin = "http://localhost:5173/";

// "app": version answers at once, identifier keeps the responder for the test to answer,
// bundle_type answers twice.
class TestGroup : public CommandGroup {
 public:
  std::string_view name() const override { return "app"; }
  bool handle(const Invocation& call, Responder& responder) override {
    calls.push_back(call.command);
    if (call.command == "version") {
      responder.resolve("1.0.0");
    } else if (call.command == "identifier") {
      kept.push_back(std::move(responder));
    } else if (call.command == "bundle_type") {
      responder.resolve(1);
      responder.resolve(2);
    } else {
      return false;
    }
    return true;
  }
  std::vector<std::string> calls;
  std::vector<Responder> kept;
};

inline Context own_context() {
  Context context;
  context.identifier = "com.example.test";
  WindowConfig main;
  main.window.label = "main";
  main.window.title = "Test";
  context.windows.push_back(main);
  context.development_address = kOwnOrigin;
  context.front_end_address = kOwnOrigin;
  return context;
}

struct BridgeApp {
  platform::headless::HeadlessBackend* backend = nullptr;
  std::shared_ptr<TestGroup> group = std::make_shared<TestGroup>();
  std::shared_ptr<CommandRegistry> registry = std::make_shared<CommandRegistry>();
  std::shared_ptr<Bridge> bridge;
  std::string key;
  std::unique_ptr<App> app;

  // `setup` runs on the loop thread once the window "main" stands; the loop ends after it
  // unless it asks otherwise. `extend` may add plug-ins and groups (replacing "app") first.
  explicit BridgeApp(std::function<void(BridgeApp&)> setup, std::vector<WindowEventHook> hooks = {},
                     std::function<void(Builder&, CommandRegistry&)> extend = nullptr) {
    auto made = platform::headless::make_headless_backend();
    backend = made.get();
    auto builder = Builder::create(std::move(made));
    if (!builder) throw std::runtime_error(builder.error().message);
    key = builder->bridge_key();
    registry->add(group);
    auto allowed = orvanel::config::build_allowed_table();
    if (!allowed) throw std::runtime_error(allowed.error().message);
    auto authority = std::make_shared<AccessAuthority>();
    authority->allowed = std::move(*allowed);
    const Context context = own_context();
    BridgeSettings settings = default_bridge_settings(*builder, context, authority);
    settings.commands = registry;
    bridge = std::make_shared<Bridge>(std::move(settings));
    builder->page_bridge(bridge);
    for (auto& hook : hooks) builder->on_window_event(std::move(hook));
    if (extend) extend(*builder, *registry);
    builder->setup([this, setup = std::move(setup)](App&) -> Result<void> {
      setup(*this);
      return {};
    });
    auto built = std::move(*builder).build(own_context());
    if (!built) throw std::runtime_error(built.error().message);
    app = std::move(*built);
  }

  int run() { return app->run(); }
  platform::headless::HeadlessWebView& page() { return *backend->webview("main"); }

  std::string request(std::string_view cmd, const nlohmann::json& payload, std::uint64_t callback,
                      std::string_view with_key = {}) const {
    const nlohmann::json body = {
        {"cmd", cmd}, {"callback", callback}, {"error", callback + 1}, {"payload", payload}};
    return (with_key.empty() ? key : std::string(with_key)) + key_separator + body.dump();
  }
  // Callback 0 takes the next pair of ids, as the page's counter does.
  std::shared_ptr<platform::headless::HeadlessWebView::Reply> call(
      std::string_view cmd, const nlohmann::json& payload = nlohmann::json::object(),
      std::uint64_t callback = 0) {
    if (callback == 0) {
      callback = next_callback;
      next_callback += 2;
    }
    return page().page_sends(request(cmd, payload, callback));
  }
  std::uint64_t next_callback = 1;
};

// The reply object a page gets back, or null when the engine-level promise was rejected.
inline nlohmann::json reply_of(const platform::headless::HeadlessWebView::Reply& reply) {
  if (!reply.answered || !reply.ok) return nullptr;
  return nlohmann::json::parse(reply.body);
}

}  // namespace velmo::ipc::testing
