#include "velmo/ipc/bridge.h"

#include <cstdio>

#include "velmo/core/app_core.h"
#include "velmo/core/bridge_script.h"
#include "velmo/core/context.h"
#include "velmo/ipc/batch_reply.h"
#include "velmo/ipc/json_writer.h"

namespace velmo::ipc {
namespace {

using json = nlohmann::json;

// Sends the answer of one call back through the engine, on the loop thread. A responder calls
// its sink once.
Responder::Sink reply_sink(AppHandle app, std::uint64_t id, platform::ScriptReply reply) {
  return [app = std::move(app), id, reply = std::move(reply)](bool ok, json value) mutable {
    std::string text = reply_text(id, ok, value);
    if (app.is_loop_thread()) {
      reply(true, std::move(text));
      return;
    }
    // When the loop has ended there is no page left to answer.
    (void)app.post([reply = std::move(reply), text = std::move(text)]() mutable {
      reply(true, std::move(text));
    });
  };
}

using WorkerBody = std::move_only_function<void(Invocation&, Responder&)>;

// Hands the call to one of the application's workers. However that ends (answered, thrown,
// refused at exit, dropped unstarted), the page hears once: a responder dropped unanswered
// rejects, and its sink carries the answer to the loop thread.
void answer_on_worker(Invocation call, Responder responder, WorkerBody body) {
  auto answer = std::make_shared<Responder>(std::move(responder));
  const AppHandle app = call.app;
  // Queued, the task must not own the application that owns the workers.
  std::weak_ptr<detail::AppCore> weak = app.core();
  call.app = AppHandle(nullptr);
  auto submitted =
      app.tasks().submit([weak, call = std::move(call), answer, body = std::move(body)]() mutable {
        auto core = weak.lock();
        if (!core) return;
        call.app = AppHandle(std::move(core));
        try {
          body(call, *answer);
        } catch (const std::exception& error) {
          answer->reject(handler_failure_text(error.what()));
        }
      });
  if (!submitted) answer->reject(submitted.error());
}

void call_plugin(const Plugin& plugin, Invocation& call, Responder& responder) {
  PluginCommand command{.command = call.command,
                        .args = std::move(call.args),
                        .repeated_keys = std::move(call.repeated_keys),
                        .window_label = call.window.label(),
                        .webview_label = call.webview.label()};
  auto shared = std::make_shared<Responder>(std::move(responder));
  PluginReply reply = [shared](Result<json> result) { shared->answer(std::move(result)); };
  if (!plugin.handle_command(call.app, command, reply)) {
    shared->reject(not_found_text(call.command));
  }
}

void call_group(CommandGroup& group, Invocation& call, Responder& responder) {
  if (!group.handle(call, responder)) responder.reject(not_found_text(call.command));
}

}  // namespace

// Written once, straight into the answer's buffer: a large value is never copied after it is
// serialised. The members come in the order a sorted object would give them.
std::string reply_text(std::uint64_t id, bool ok, const json& value) {
  const std::string number = std::to_string(id);
  std::string out;
  out.reserve((value.is_string() ? value.get_ref<const std::string&>().size() : 0) + 64);
  if (ok) {
    out.append(R"({"id":)").append(number).append(R"(,"ok":true,"value":)");
    append_json(out, value);
  } else {
    out.append(R"({"error":)");
    append_json(out, value);
    out.append(R"(,"id":)").append(number).append(R"(,"ok":false)");
  }
  out.push_back('}');
  return out;
}

BridgeSettings default_bridge_settings(const Builder& builder, const Context& context,
                                       std::shared_ptr<const AccessAuthority> authority) {
  BridgeSettings settings;
  settings.bridge_key = builder.bridge_key();
  settings.authority = std::move(authority);
  settings.origins.channel_fetch_command = std::string(channel_fetch_command);
  if (auto base = url::Url::parse(base_address(context))) {
    settings.origins.front_end = std::move(*base);
  }
  return settings;
}

Bridge::Bridge(BridgeSettings settings)
    : settings_(std::move(settings)),
      pages_(std::make_shared<PageSet>()),
      data_(std::make_shared<ChannelData>()),
      events_(std::make_shared<EventHub>(pages_, data_)),
      event_commands_(events_) {}

void Bridge::attach(const AppHandle& app, const WebViewHandle& webview, ScriptRunner run) {
  pages_->attach(app, webview.label(), std::move(run));
}

std::shared_ptr<Channel> Bridge::channel(const WebViewHandle& webview, std::uint64_t id) {
  return std::make_shared<Channel>(id, webview.label(), pages_, data_);
}

std::shared_ptr<Channel> page_channel(const AppHandle& app, const WebViewHandle& webview,
                                      std::uint64_t id) {
  auto* bridge = dynamic_cast<Bridge*>(app.core()->page_bridge());
  if (bridge == nullptr) return nullptr;
  return bridge->channel(webview, id);
}

bool Bridge::close_requested(const AppHandle&, const WindowHandle& window) {
  const bool listened = events_->listens_for_window(close_requested_event, window.label());
  events_->emit(close_requested_event, nullptr,
                EventTarget{EventTarget::Kind::window, window.label()});
  return listened;
}

void Bridge::document_committed(const AppHandle&, const WebViewHandle& webview, std::string_view) {
  pages_->new_document(webview.label());
  events_->forget_webview(webview.label());
}

const url::Url* Bridge::page_address(const std::string& text) {
  if (!last_page_ || text != last_address_) {
    auto parsed = url::Url::parse(text);
    if (!parsed) {
      last_page_.reset();
      return nullptr;
    }
    last_page_ = std::move(*parsed);
    last_address_ = text;
  }
  return &*last_page_;
}

void Bridge::on_script_message(const AppHandle& app, const WebViewHandle& webview,
                               platform::ScriptMessage message, platform::ScriptReply reply) {
  // Sub-frames never see the key; whatever they send is not the page's. Nor is a message whose
  // first bytes are not the key: nothing more of it is read.
  const std::string& key = settings_.bridge_key;
  if (!message.from_main_frame || !message.text ||
      !carries_key(message.text->head(key.size() + 1), key)) {
    reply(false, std::string(key_refusal_text));
    return;
  }
  Arrival now{.webview = webview.record(),
              .document = pages_->document(webview.label()),
              .origin_url = std::move(message.origin_url),
              .reply = std::move(reply)};
  const std::string& label = webview.label();
  // Nothing of this view waits, and a short text is at hand: admitted here, in order.
  if (!arrivals_.contains(label) && message.text->size_floor() <= loop_decode_bytes) {
    if (auto text = message.text->take()) {
      now.message = decode_message(*text, key);
      admit(app, now);
      return;
    }
  }
  auto arrival = std::make_shared<Arrival>(std::move(now));
  arrivals_[label].push_back(arrival);
  if (message.text->size_floor() > max_request_bytes) {
    refuse_oversized(label, *arrival);
    admit_ready(app, label);
    return;
  }
  message.text->read([this, weak = std::weak_ptr(app.core()), label, arrival](std::string text) {
    // The bridge lives as long as the application that holds it.
    if (auto core = weak.lock())
      received(AppHandle(std::move(core)), label, arrival, std::move(text));
  });
}

void Bridge::received(const AppHandle& app, const std::string& label,
                      const std::shared_ptr<Arrival>& arrival, std::string text) {
  if (text.size() > max_request_bytes) {
    refuse_oversized(label, *arrival);
  } else if (text.size() <= loop_decode_bytes) {
    arrival->message = decode_message(text, settings_.bridge_key);
  } else {
    // Parsing megabytes takes the loop's time; a worker does it, and the loop admits the result.
    auto submitted =
        app.tasks().submit([weak = std::weak_ptr(app.core()), this, label, arrival,
                            key = settings_.bridge_key, text = std::move(text)]() mutable {
          auto decoded = std::make_shared<Result<PageMessage>>(decode_message(text, key));
          text = {};
          auto core = weak.lock();
          if (!core) return;
          (void)AppHandle(core).post([weak, this, label, arrival, decoded] {
            auto core = weak.lock();
            if (!core) return;
            arrival->message = std::move(*decoded);
            admit_ready(AppHandle(std::move(core)), label);
          });
        });
    if (submitted) return;
    arrival->message = std::unexpected(submitted.error());
  }
  admit_ready(app, label);
}

void Bridge::refuse_oversized(const std::string& label, Arrival& arrival) {
  arrival.message = fail(ErrorKind::invalid, std::string(oversize_refusal_text));
  // The page hears of each one; the log once per document, without the content.
  auto& reported = oversize_reported_[label];
  if (reported == arrival.document + 1) return;
  reported = arrival.document + 1;
  const std::string line = "velmo: web view `" + label +
                           "`: " + std::string(oversize_refusal_text) +
                           " (further ones of this document go unreported)\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Bridge::admit_ready(const AppHandle& app, const std::string& label) {
  // Looked up afresh each time: a command may lead to another message of the same page.
  for (;;) {
    auto found = arrivals_.find(label);
    if (found == arrivals_.end()) return;
    auto& queue = found->second;
    if (queue.empty()) {
      arrivals_.erase(found);
      return;
    }
    if (!queue.front()->message) return;
    const std::shared_ptr<Arrival> arrival = std::move(queue.front());
    queue.pop_front();
    admit(app, *arrival);
  }
}

void Bridge::admit(const AppHandle& app, Arrival& arrival) {
  auto record = arrival.webview.lock();
  if (!record) return;
  const WebViewHandle webview(std::move(record));
  // A request of a document that is gone has no page to act for.
  if (pages_->document(webview.label()) != arrival.document) {
    arrival.reply(false, "the document that sent the request is gone");
    return;
  }
  Result<PageMessage>& message = *arrival.message;
  if (!message) {
    arrival.reply(false, message.error().message);
    return;
  }
  if (!message->batched) {
    Request& request = message->calls.front();
    Responder responder(reply_sink(app, request.callback, std::move(arrival.reply)));
    admit_one(app, webview, arrival.origin_url, request, std::move(responder));
    return;
  }
  auto batch = std::make_shared<BatchReply>(app, std::move(arrival.reply), pages_, webview.label(),
                                            arrival.document);
  for (Request& request : message->calls) {
    admit_one(app, webview, arrival.origin_url, request, Responder(batch->sink(request)));
  }
  batch->close();
}

void Bridge::admit_one(const AppHandle& app, const WebViewHandle& webview,
                       const std::string& origin_url, Request& request, Responder responder) {
  const WindowHandle window = webview.window();
  const url::Url* page = page_address(origin_url);
  if (page == nullptr || !settings_.authority) {
    responder.reject(refusal_text(request.cmd));
    return;
  }
  {
    std::lock_guard lock(authority_mutex_);
    const CallSite site{.command = request.cmd,
                        .page = *page,
                        .webview_label = webview.label(),
                        .window_label = window.label()};
    auto admitted = admit_call(*settings_.authority, site, settings_.origins);
    if (!admitted) {
      responder.reject(admitted.error());
      return;
    }
  }

  const CommandName name = split_command(request.cmd);
  Invocation call{.plugin = std::string(name.group),
                  .command = std::string(name.command),
                  .args = std::move(request.payload),
                  .repeated_keys = std::move(request.repeated_keys),
                  .window = window,
                  .webview = webview,
                  .app = app};
  dispatch(request, std::move(call), std::move(responder));
}

void Bridge::dispatch(const Request& request, Invocation call, Responder responder) {
  if (request.cmd == channel_fetch_command) {
    call.command = "fetch";
    auto id = required_arg<std::int64_t>(call, "id", decode_integer);
    if (!id) {
      responder.reject(id.error());
    } else if (auto value = *id > 0 ? data_->take(static_cast<std::uint64_t>(*id)) : std::nullopt) {
      responder.resolve(std::move(*value));
    } else {
      responder.reject("channel data " + std::to_string(*id) + " is not available");
    }
    return;
  }

  if (call.plugin.empty()) {
    // The application registers no commands of its own.
    responder.reject(not_found_text(call.command));
    return;
  }

  CommandGroup* group = call.plugin == event_commands_.name() ? &event_commands_
                        : settings_.commands ? settings_.commands->find(call.plugin)
                                             : nullptr;
  // The groups and plug-ins belong to the application, which a running task keeps whole.
  if (group != nullptr) {
    if (group->is_asynchronous(call.command)) {
      answer_on_worker(
          std::move(call), std::move(responder),
          [group](Invocation& queued, Responder& answer) { call_group(*group, queued, answer); });
    } else {
      call_group(*group, call, responder);
    }
    return;
  }

  for (const auto& plugin : call.app.core()->plugins()) {
    if (plugin.name() != call.plugin) continue;
    if (plugin.is_asynchronous(call.command)) {
      answer_on_worker(std::move(call), std::move(responder),
                       [plugin = &plugin](Invocation& queued, Responder& answer) {
                         call_plugin(*plugin, queued, answer);
                       });
    } else {
      call_plugin(plugin, call, responder);
    }
    return;
  }
  responder.reject(not_found_text(call.command));
}

}  // namespace velmo::ipc
