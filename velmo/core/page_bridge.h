#pragma once

#include <functional>
#include <string_view>

#include "velmo/core/handles.h"
#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo {

// Runs a script in one web view's top document. Loop thread; fails once the view is gone.
using ScriptRunner = std::function<Result<void>(std::string_view script)>;

// The native end of the command bridge, as the core sees it. Every call comes on the loop thread.
class PageBridge {
 public:
  virtual ~PageBridge() = default;

  // A web view was made; `run` reaches its page for answers, channel messages and events.
  virtual void attach(const AppHandle& app, const WebViewHandle& webview, ScriptRunner run) = 0;
  virtual void on_script_message(const AppHandle& app, const WebViewHandle& webview,
                                 platform::ScriptMessage message, platform::ScriptReply reply) = 0;
  // The web view shows a new document now: what the old one registered is forgotten.
  virtual void document_committed(const AppHandle& app, const WebViewHandle& webview,
                                  std::string_view url) = 0;
  // A close request of `window`, before the window-event hooks: tells the page's listeners and
  // says whether one of them listens for this very window, which then keeps it open.
  virtual bool close_requested(const AppHandle& app, const WindowHandle& window) = 0;
};

}  // namespace velmo
