#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "velmo/core/builder.h"
#include "velmo/core/page_bridge.h"
#include "velmo/ipc/access_authority.h"
#include "velmo/ipc/admission.h"
#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"
#include "velmo/ipc/events.h"
#include "velmo/ipc/request.h"
#include "velmo/ipc/request_batch.h"

namespace velmo::ipc {

struct BridgeSettings {
  std::string bridge_key;
  OriginContext origins;
  std::shared_ptr<const AccessAuthority> authority;
  // The application's groups; each application has its own, none when null.
  std::shared_ptr<const CommandRegistry> commands;
};

// The native end of the command bridge: checks the key, takes the caller's origin from the
// engine, admits the call under the authority's lock, and routes it to the channel fetch, the
// event commands, a built-in group, a plug-in or the application, answering that very call.
class Bridge : public PageBridge {
 public:
  explicit Bridge(BridgeSettings settings);

  void attach(const AppHandle& app, const WebViewHandle& webview, ScriptRunner run) override;
  void on_script_message(const AppHandle& app, const WebViewHandle& webview,
                         platform::ScriptMessage message, platform::ScriptReply reply) override;
  bool close_requested(const AppHandle& app, const WindowHandle& window) override;
  // Listeners of the old document would otherwise reach the new one's channels of the same id.
  void document_committed(const AppHandle& app, const WebViewHandle& webview,
                          std::string_view url) override;

  EventHub& events() { return *events_; }
  ChannelData& channel_data() { return *data_; }
  // A channel of the calling page named by "__CHANNEL__:<id>", for commands that stream back.
  std::shared_ptr<Channel> channel(const WebViewHandle& webview, std::uint64_t id);

 private:
  // A request of the page on its way to admission.
  struct Arrival {
    std::weak_ptr<detail::WebViewRecord> webview;
    std::uint64_t document = 0;
    std::string origin_url;
    platform::ScriptReply reply;
    std::optional<Result<PageMessage>> message;  // once decoded
  };

  void received(const AppHandle& app, const std::string& label,
                const std::shared_ptr<Arrival>& arrival, std::string text);
  void refuse_oversized(const std::string& label, Arrival& arrival);
  // Admits the decoded requests at the head of the web view's queue, in the order they came.
  void admit_ready(const AppHandle& app, const std::string& label);
  void admit(const AppHandle& app, Arrival& arrival);
  // One call of an admitted message, answered through `responder`.
  void admit_one(const AppHandle& app, const WebViewHandle& webview, const std::string& origin_url,
                 Request& request, Responder responder);
  void dispatch(const Request& request, Invocation call, Responder responder);

  // The calling page's address, parsed once per address rather than once per call.
  const url::Url* page_address(const std::string& text);

  BridgeSettings settings_;
  std::mutex authority_mutex_;

  // Loop thread only.
  // Per web view, the requests not yet admitted, oldest first: one decoded on a worker holds back
  // those after it, so that calls take effect in the order the page made them.
  std::map<std::string, std::deque<std::shared_ptr<Arrival>>, std::less<>> arrivals_;
  // Per web view, the document an oversized request was last reported for.
  std::map<std::string, std::uint64_t, std::less<>> oversize_reported_;
  std::string last_address_;
  std::optional<url::Url> last_page_;
  std::shared_ptr<PageSet> pages_;
  std::shared_ptr<ChannelData> data_;
  std::shared_ptr<EventHub> events_;
  EventCommands event_commands_;
};

// Channel `id` of the page in `webview`, for a facility that answers later; null when the
// application has no command bridge. It belongs to the web view's current document.
std::shared_ptr<Channel> page_channel(const AppHandle& app, const WebViewHandle& webview,
                                      std::uint64_t id);

// The reply text for call `id`: {"id":..,"ok":true,"value":..} or {"id":..,"ok":false,"error":..}.
std::string reply_text(std::uint64_t id, bool ok, const nlohmann::json& value);

// The settings the framework itself knows: the builder's key and the base address as the
// front end. `authority` comes from the application's context.
BridgeSettings default_bridge_settings(const Builder& builder, const Context& context,
                                       std::shared_ptr<const AccessAuthority> authority);

}  // namespace velmo::ipc
