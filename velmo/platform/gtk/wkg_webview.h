#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"
#include "velmo/platform/gtk/gtk_window.h"

namespace velmo::platform::gtk {

// Name of the reply-capable script message handler: pages post to
// window.webkit.messageHandlers.velmo and get a promise of the answer.
inline constexpr const char* kScriptMessageHandler = "velmo";

// The bridge script's transport through that handler (webkit_transport.js).
std::string_view webkit_script_transport();

// A WebKitWebView filling its host window. Loop thread only.
class WkgWebView final : public WebView {
 public:
  // `context` decides where browsing data lives; views with the same data folder share one.
  static Result<std::unique_ptr<WkgWebView>> create(GtkWindowImpl& host, WebKitWebContext* context,
                                                    const WebViewOptions& options,
                                                    WebViewCallbacks callbacks);

  struct Key {
    explicit Key() = default;
  };
  WkgWebView(Key, g_object_ptr<WebKitWebView> view, g_object_ptr<WebKitUserContentManager> content,
             WebViewCallbacks callbacks);
  ~WkgWebView() override;

  Result<void> navigate(std::string_view url) override;
  Result<void> evaluate_script(std::string_view script) override;
  std::string url() const override;
  Result<void> execute_editing_command(EditingCommand command) override;

 private:
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  g_object_ptr<WebKitWebView> view_;
  g_object_ptr<WebKitUserContentManager> content_;
  WebViewCallbacks callbacks_;
  std::vector<SignalConnection> signals_;
  // Until the first page commits, the engine's drawing of the view is skipped (on_draw).
  bool drawable_ = false;
};

}  // namespace velmo::platform::gtk
