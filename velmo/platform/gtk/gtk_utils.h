#pragma once

// RAII aliases for the GLib, GTK and WebKit types the backend holds, so that nobody unrefs by hand.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace velmo::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using g_object_ptr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using g_str_ptr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* error) const noexcept {
    if (error != nullptr) g_error_free(error);
  }
};
using g_error_ptr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const noexcept {
    if (bytes != nullptr) g_bytes_unref(bytes);
  }
};
using g_bytes_ptr = std::unique_ptr<GBytes, GBytesUnref>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const noexcept {
    if (loop != nullptr) g_main_loop_unref(loop);
  }
};
using g_main_loop_ptr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct WebKitUserScriptUnref {
  void operator()(WebKitUserScript* script) const noexcept {
    if (script != nullptr) webkit_user_script_unref(script);
  }
};
using user_script_ptr = std::unique_ptr<WebKitUserScript, WebKitUserScriptUnref>;

struct WebKitScriptMessageReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const noexcept {
    if (reply != nullptr) webkit_script_message_reply_unref(reply);
  }
};
using script_reply_ptr = std::unique_ptr<WebKitScriptMessageReply, WebKitScriptMessageReplyUnref>;

// Takes a new strong reference (sinking a floating one), for objects we keep beyond a call.
template <class T>
g_object_ptr<T> g_object_adopt_ref(T* object) {
  return g_object_ptr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

// One signal connection, disconnected when this goes away. The instance must outlive it, which
// holds because every owner also keeps a strong reference to the instance it listens to.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      reset();
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { reset(); }

  void reset() noexcept {
    if (instance_ != nullptr && id_ != 0 && g_signal_handler_is_connected(instance_, id_)) {
      g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// Connects `handler` (a plain function taking `self` as its last argument) to `signal`.
template <class Handler>
SignalConnection connect_signal(gpointer instance, const char* signal, Handler handler,
                                gpointer self) {
  return SignalConnection(instance, g_signal_connect(instance, signal, G_CALLBACK(handler), self));
}

}  // namespace velmo::platform::gtk
