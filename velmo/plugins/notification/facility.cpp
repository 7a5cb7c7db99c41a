#include "velmo/plugins/notification/facility.h"

#include <random>
#include <string>
#include <utility>

#include "velmo/core/app.h"
#include "velmo/core/task_pool.h"
#include "velmo/ipc/bridge.h"
#include "velmo/js/scripts.h"
#include "velmo/plugins/notification/rules/page_commands.h"

namespace velmo::plugins::notification {
namespace {

// The script with its permission given up front.
std::string page_script() {
  std::string script(js::web_notification());
  if (auto at = script.find(js::web_notification_slot); at != std::string::npos) {
    script.replace(at, js::web_notification_slot.size(), "true");
  }
  return script;
}

std::int32_t random_id() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::int32_t>()(engine);
}

// Filled by the set-up step, before any page exists; the commands only read it.
struct FacilityState {
  NotificationService service;
};

}  // namespace

PluginParts notification_facility(FacilityOptions options) {
  auto state = std::make_shared<FacilityState>();
  auto setup = [state, options = std::move(options)](App& app) -> Result<void> {
    const Context& context = app.context();
    const AppHandle& handle = app.handle();
    // One per application, kept in its state; a second set-up finds the first.
    state->service.registry = handle.state<NotificationRegistry>();
    state->service.settings = NotifySettings{.identifier = context.identifier,
                                             .product_name = context.product_name,
                                             .executable_path = context.executable_path};
    state->service.draw_id = random_id;
    // The notifier's thread is one of the workers' waiting threads: joined before the
    // application is released.
    std::weak_ptr<detail::AppCore> weak = handle.core();
    ThreadStarter start = [weak](
                              std::string name,
                              std::move_only_function<void(std::stop_token)> body) -> Result<void> {
      auto core = weak.lock();
      if (!core) return fail(ErrorKind::runtime, std::string(task_refused_text));
      return AppHandle(std::move(core)).tasks().start_waiting(std::move(name), std::move(body));
    };
    if (options.notifier) {
      state->service.notifier = options.notifier(context, std::move(start));
    } else {
      state->service.notifier = make_platform_notifier(
          NotifierSender{.app_name = context.product_name.value_or(context.package_name),
                         .app_icon = context.identifier,
                         .desktop_entry = context.identifier},
          std::move(start));
    }
    return {};
  };
  auto commands = [state](const AppHandle& app, const PluginCommand& command,
                          PluginReply& reply) -> bool {
    if (!state->service.notifier) return false;
    // A listener's channel belongs to the document that registered it.
    ChannelOpener open_channel =
        [&](std::uint64_t id) -> std::function<void(const nlohmann::json&)> {
      auto webview = app.webview(command.webview_label);
      if (!webview) return {};
      auto channel = ipc::page_channel(app, *webview, id);
      if (!channel) return {};
      return [channel](const nlohmann::json& message) { (void)channel->send(message); };
    };
    return run_page_command(state->service, command, open_channel, reply);
  };
  return PluginParts{
      .name = std::string(facility_name),
      .commands = std::move(commands),
      .page_script = page_script(),
      .setup = std::move(setup),
      .on_event = {},
      .asynchronous_commands = {std::begin(asynchronous_command_names),
                                std::end(asynchronous_command_names)},
  };
}

}  // namespace velmo::plugins::notification
