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

  // One batch message of the calls `cmds`, their ids in pairs from `first_callback` on.
  std::string batch_request(const std::vector<std::string>& cmds,
                            std::uint64_t first_callback) const {
    std::string body = "[";
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      const std::uint64_t callback = first_callback + 2 * i;
      const nlohmann::json call = {{"cmd", cmds[i]},
                                   {"callback", callback},
                                   {"error", callback + 1},
                                   {"payload", nlohmann::json::object()}};
      body += (i == 0 ? "" : ",") + call.dump();
    }
    return key + key_separator + body + "]";
  }
};

// What each of `count` batched calls (ids in pairs from `first_callback` on) heard, from the
// batch's reply or from the dispatch scripts run since `scripts_before`: {"ok", "value"} or
// {"ok", "error"}, null when unanswered, "twice" when answered more than once.
inline std::vector<nlohmann::json> batch_outcomes(
    const platform::headless::HeadlessWebView::Reply& reply,
    const std::vector<std::string>& scripts, std::size_t scripts_before,
    std::uint64_t first_callback, std::size_t count) {
  std::vector<nlohmann::json> out(count);
  const auto heard = [&](std::uint64_t id, bool ok, nlohmann::json value) {
    const std::uint64_t call = (id - first_callback) / 2;
    if (id < first_callback || call >= count) return;
    out[call] = out[call].is_null() ? nlohmann::json{{"ok", ok}, {ok ? "value" : "error", value}}
                                    : nlohmann::json("twice");
  };
  if (reply.answered && reply.ok) {
    for (const auto& answer : nlohmann::json::parse(reply.body)) {
      const bool ok = answer["ok"];
      heard(answer["id"], ok, answer[ok ? "value" : "error"]);
    }
  }
  // A script holds one or more "window.__VELMO_IPC__.dispatch(<id>,<JSON>);".
  constexpr std::string_view prefix = "window.__VELMO_IPC__.dispatch(";
  for (std::size_t i = scripts_before; i < scripts.size(); ++i) {
    std::string_view script = scripts[i];
    while (script.starts_with(prefix)) {
      script.remove_prefix(prefix.size());
      const std::size_t comma = script.find(',');
      const std::uint64_t id = std::stoull(std::string(script.substr(0, comma)));
      script.remove_prefix(comma + 1);
      // The value ends at the first ");" after which the rest reads as JSON.
      for (std::size_t end = script.find(");"); end != std::string_view::npos;
           end = script.find(");", end + 1)) {
        auto value = nlohmann::json::parse(script.substr(0, end), nullptr, false);
        if (value.is_discarded()) continue;
        heard(id, (id - first_callback) % 2 == 0, std::move(value));
        script.remove_prefix(end + 2);
        break;
      }
    }
  }
  return out;
}

// The reply object a page gets back, or null when the engine-level promise was rejected.
inline nlohmann::json reply_of(const platform::headless::HeadlessWebView::Reply& reply) {
  if (!reply.answered || !reply.ok) return nullptr;
  return nlohmann::json::parse(reply.body);
}

}  // namespace velmo::ipc::testing
