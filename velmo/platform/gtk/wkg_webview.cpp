#include "velmo/platform/gtk/wkg_webview.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "velmo/diag/startup_marks.h"
#include "velmo/platform/gtk/jsc_message_text.h"
#include "velmo_platform_gtk_embedded.h"

namespace velmo::platform::gtk {
namespace {

// Answers one page message exactly once; an unanswered message is rejected when this goes away,
// so that no page promise hangs forever. The engine may only be touched on the loop thread, so an
// answer given (or dropped) elsewhere is carried over to it.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(static_cast<JSCContext*>(g_object_ref(context))) {}
  PendingReply(PendingReply&&) noexcept = default;
  PendingReply& operator=(PendingReply&&) noexcept = default;
  ~PendingReply() {
    if (reply_) answer(false, "the command got no answer");
  }

  void answer(bool ok, std::string body);

 private:
  struct Deferred;

  script_reply_ptr reply_;
  g_object_ptr<JSCContext> context_;
  std::thread::id owner_ = std::this_thread::get_id();
};

// An answer on its way to the loop thread.
struct PendingReply::Deferred {
  Deferred(PendingReply&& pending, bool ok, std::string body)
      : pending(std::move(pending)), ok(ok), body(std::move(body)) {}
  PendingReply pending;
  bool ok;
  std::string body;

  static gboolean run(gpointer self) {
    auto* deferred = static_cast<Deferred*>(self);
    deferred->pending.answer(deferred->ok, std::move(deferred->body));
    return G_SOURCE_REMOVE;
  }
  static void free(gpointer self) { std::unique_ptr<Deferred> owned(static_cast<Deferred*>(self)); }
};

void PendingReply::answer(bool ok, std::string body) {
  if (!reply_) return;
  if (std::this_thread::get_id() != owner_) {
    auto deferred = std::make_unique<Deferred>(std::move(*this), ok, std::move(body));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &Deferred::run, deferred.release(),
                               &Deferred::free);
    return;
  }
  script_reply_ptr reply = std::move(reply_);
  // The engine's objects are let go here, on their own thread, however long this one is held.
  g_object_ptr<JSCContext> context = std::move(context_);
  if (ok) {
    // The answer's buffer goes to the engine as it is, without a copy of our own.
    auto owned = std::make_unique<std::string>(std::move(body));
    const std::string& text = *owned;
    g_bytes_ptr bytes(g_bytes_new_with_free_func(
        text.data(), text.size(),
        [](gpointer held) { std::unique_ptr<std::string>(static_cast<std::string*>(held)); },
        owned.release()));
    g_object_ptr<JSCValue> value(jsc_value_new_string_from_bytes(context.get(), bytes.get()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  } else {
    webkit_script_message_reply_return_error_message(reply.get(), body.c_str());
  }
}

}  // namespace

std::string_view webkit_script_transport() {
  const auto bytes = embedded::webkit_transport_js();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<std::unique_ptr<WkgWebView>> WkgWebView::create(GtkWindowImpl& host,
                                                       WebKitWebContext* context,
                                                       const WebViewOptions& options,
                                                       WebViewCallbacks callbacks) {
  GtkWindow* window = host.native();
  if (window == nullptr) return fail(ErrorKind::invalid, "the host window no longer exists");
  if (gtk_bin_get_child(GTK_BIN(window)) != nullptr) {
    return fail(ErrorKind::unsupported, "a window holds at most one web view");
  }

  g_object_ptr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  for (const std::string& source : options.initialization_scripts) {
    user_script_ptr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), kScriptMessageHandler, nullptr);

  startup_mark("web view: scripts ready");
  auto view = g_object_adopt_ref(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content.get(), nullptr)));
  if (!view) return fail(ErrorKind::system, "the web engine could not create a web view");

  // Before the first load, so the page's process starts in the mode it keeps.
  if (options.compositing != CompositingPolicy::engine_default) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view.get()), options.compositing == CompositingPolicy::always
                                                      ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto self = std::make_unique<WkgWebView>(Key{}, std::move(view), std::move(content),
                                           std::move(callbacks));
  GtkWidget* widget = GTK_WIDGET(self->view_.get());
  startup_mark("web view made");
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_show(widget);
  gtk_widget_grab_focus(widget);
  startup_mark("web view shown");
  if (options.url.empty()) {
    self->drawable_ = true;
  } else if (auto loaded = self->navigate(options.url); !loaded) {
    return std::unexpected(loaded.error());
  }
  startup_mark("load requested");
  return self;
}

WkgWebView::WkgWebView(Key, g_object_ptr<WebKitWebView> view,
                       g_object_ptr<WebKitUserContentManager> content, WebViewCallbacks callbacks)
    : view_(std::move(view)), content_(std::move(content)), callbacks_(std::move(callbacks)) {
  const std::string message_signal =
      std::string("script-message-with-reply-received::") + kScriptMessageHandler;
  signals_.push_back(
      connect_signal(content_.get(), message_signal.c_str(), &on_script_message, this));
  signals_.push_back(connect_signal(view_.get(), "load-changed", &on_load_changed, this));
  signals_.push_back(connect_signal(view_.get(), "draw", &on_draw, this));
  signals_.push_back(connect_signal(view_.get(), "load-failed", &on_load_failed, this));
  signals_.push_back(
      connect_signal(view_.get(), "web-process-terminated", &on_process_ended, this));
}

WkgWebView::~WkgWebView() {
  signals_.clear();
  webkit_user_content_manager_unregister_script_message_handler(content_.get(),
                                                                kScriptMessageHandler);
  // Takes the view out of its window (if the window still stands) and ends its page.
  gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

Result<void> WkgWebView::navigate(std::string_view url) {
  std::string text(url);
  // Serialised addresses never hold spaces or control characters; the engine would guess.
  const bool clean = std::ranges::none_of(
      text, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
  if (!clean || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    return fail(ErrorKind::invalid, "not an absolute address: " + text);
  }
  webkit_web_view_load_uri(view_.get(), text.c_str());
  return {};
}

Result<void> WkgWebView::evaluate_script(std::string_view script) {
  webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return {};
}

std::string WkgWebView::url() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr ? uri : "";
}

gboolean WkgWebView::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self) {
  auto* view = static_cast<WkgWebView*>(self);
  PendingReply pending(reply, jsc_value_get_context(value));
  if (!view->callbacks_.on_script_message) {
    pending.answer(false, "this web view takes no messages");
    return TRUE;
  }
  ScriptMessage message;
  message.text = script_message_text(value);
  // The sender is whatever document the engine shows now; nothing in the message decides it.
  // This handler does not learn the sending frame, so sub-frames are kept out by injecting the
  // bridge (and its key) into top frames only.
  message.origin_url = view->url();
  message.from_main_frame = true;
  view->callbacks_.on_script_message(
      std::move(message), [pending = std::move(pending)](bool ok, std::string body) mutable {
        pending.answer(ok, std::move(body));
      });
  return TRUE;
}

// Without accelerated compositing, the engine's first drawing of a view asks the page's process
// to paint and blocks this thread for up to half a second for the answer. Before the first page
// commits, that process may be waiting on this thread itself (for the navigation's policy, for
// its network connection), so the two sleep until the timeout: a 500 ms frozen start in about one
// launch in twelve. Skipping the drawing until then costs nothing: there is nothing to show yet,
// and the page's first paint queues a drawing of its own.
gboolean WkgWebView::on_draw(GtkWidget*, cairo_t*, gpointer self) {
  return static_cast<WkgWebView*>(self)->drawable_ ? FALSE : TRUE;  // TRUE: the engine's is skipped
}

gboolean WkgWebView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                    gpointer self) {
  static_cast<WkgWebView*>(self)->drawable_ = true;
  return FALSE;  // the engine goes on to show its error page
}

void WkgWebView::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer self) {
  static_cast<WkgWebView*>(self)->drawable_ = true;
}

void WkgWebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* view = static_cast<WkgWebView*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) view->drawable_ = true;
  if (event == WEBKIT_LOAD_COMMITTED && view->callbacks_.on_document_committed) {
    view->callbacks_.on_document_committed(view->url());
  }
  if (event == WEBKIT_LOAD_FINISHED && view->callbacks_.on_page_loaded) {
    view->callbacks_.on_page_loaded(view->url());
  }
}

Result<void> WkgWebView::execute_editing_command(EditingCommand command) {
  const char* name = nullptr;
  switch (command) {
    case EditingCommand::copy: name = WEBKIT_EDITING_COMMAND_COPY; break;
    case EditingCommand::cut: name = WEBKIT_EDITING_COMMAND_CUT; break;
    case EditingCommand::paste: name = WEBKIT_EDITING_COMMAND_PASTE; break;
    case EditingCommand::select_all: name = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    case EditingCommand::undo: name = WEBKIT_EDITING_COMMAND_UNDO; break;
    case EditingCommand::redo: name = WEBKIT_EDITING_COMMAND_REDO; break;
  }
  if (name == nullptr) return fail(ErrorKind::invalid, "unknown editing command");
  webkit_web_view_execute_editing_command(view_.get(), name);
  return {};
}

}  // namespace velmo::platform::gtk
