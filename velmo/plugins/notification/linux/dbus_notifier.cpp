#include "velmo/plugins/notification/linux/dbus_notifier.h"

#include <gio/gio.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "velmo/plugins/notification/linux/notify_call.h"

namespace velmo::plugins::notification {
namespace linux_desktop {
namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
constexpr const char* server_interface = "org.freedesktop.Notifications";

struct Job {
  ToastRequest request;
  AnswerSink answer;
};

struct ContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

GVariant* notify_parameters(const NotifyCall& call) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  for (const auto& action : call.actions) g_variant_builder_add(&actions, "s", action.c_str());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(call.desktop_entry.c_str()));
  if (call.suppress_sound) {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  }
  if (call.sound_name) {
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string(call.sound_name->c_str()));
  }
  return g_variant_new("(susssasa{sv}i)", call.app_name.c_str(), guint32{0}, call.app_icon.c_str(),
                       call.summary.c_str(), call.body.c_str(), &actions, &hints,
                       call.expire_timeout);
}

// Page texts reach GLib as UTF-8; anything else would make the call itself invalid.
std::string valid_utf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  char* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string valid(made);
  g_free(made);
  return valid;
}

class DbusNotifier final : public DesktopNotifier,
                           public std::enable_shared_from_this<DbusNotifier> {
 public:
  DbusNotifier(NotifierSender sender, ThreadStarter start_thread)
      : sender_(std::move(sender)),
        start_thread_(std::move(start_thread)),
        context_(g_main_context_new()) {}

  Result<void> show(ToastRequest request, AnswerSink answer) override {
    if (auto started = start(); !started) return started;
    request.title = valid_utf8(request.title);
    request.body = valid_utf8(request.body);
    for (auto& button : request.buttons) {
      button.id = valid_utf8(button.id);
      button.title = valid_utf8(button.title);
    }
    {
      // The jobs pass under a lock of ours, so that every checker sees them handed over.
      std::lock_guard lock(inbox_mutex_);
      inbox_.push_back(Job{std::move(request), std::move(answer)});
    }
    // Only a wake-up: it runs while the thread serves, which keeps this notifier alive, or is
    // destroyed unrun with the context.
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          static_cast<DbusNotifier*>(data)->take_inbox();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(source, context_.get());
    g_source_unref(source);
    return {};
  }

 private:
  Result<void> start() {
    std::lock_guard lock(start_mutex_);
    if (started_) return {};
    auto self = shared_from_this();
    auto started =
        start_thread_("notification", [self](std::stop_token stop) { self->serve(stop); });
    if (!started) return started;
    started_ = true;
    return {};
  }

  // --- the notifier's thread -----------------------------------------------------------------

  void serve(std::stop_token stop) {
    g_main_context_push_thread_default(context_.get());
    GMainLoop* loop = g_main_loop_new(context_.get(), FALSE);
    {
      // A quit before the loop runs would be lost; a source runs once it does.
      std::stop_callback on_stop(stop, [this, loop] {
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
              g_main_loop_quit(static_cast<GMainLoop*>(data));
              return G_SOURCE_REMOVE;
            },
            g_main_loop_ref(loop), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
        g_source_attach(source, context_.get());
        g_source_unref(source);
      });
      cancellable_ = g_cancellable_new();
      g_main_loop_run(loop);
    }
    g_cancellable_cancel(cancellable_);
    // Cancelled calls still report, with this object as their data: let them, then let go.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
    close_connection();
    g_object_unref(cancellable_);
    cancellable_ = nullptr;
    queued_.clear();
    waiting_.clear();
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context_.get());
  }

  void take_inbox() {
    {
      std::lock_guard lock(inbox_mutex_);
      for (auto& job : inbox_) queued_.push_back(std::move(job));
      inbox_.clear();
    }
    advance();
  }

  // Moves the queue on as far as the connection and the server's capabilities allow.
  void advance() {
    if (queued_.empty() || g_cancellable_is_cancelled(cancellable_)) return;
    if (connection_ != nullptr && g_dbus_connection_is_closed(connection_)) {
      // The bus went away: what its server announced and owes is void.
      close_connection();
      owner_.clear();
      capabilities_.reset();
      waiting_.clear();
    }
    if (connection_ == nullptr) {
      if (!connecting_) connect();
      return;
    }
    if (!capabilities_) {
      if (!asking_capabilities_) ask_capabilities();
      return;
    }
    while (!queued_.empty()) {
      send(std::move(queued_.front()));
      queued_.pop_front();
    }
  }

  void drop_queue() { queued_.clear(); }

  // A connection of our own: the shared one ends the process when the bus goes away, and a
  // notification must never take the client down.
  void connect() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable_, &error);
    if (address == nullptr) {
      g_error_free(error);
      // No session bus: nothing can be shown; a later notification tries again.
      drop_queue();
      return;
    }
    connecting_ = true;
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_,
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* self = static_cast<DbusNotifier*>(data);
          GError* failure = nullptr;
          GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &failure);
          self->connecting_ = false;
          if (connection == nullptr) {
            g_error_free(failure);
            self->drop_queue();
            return;
          }
          self->connected(connection);
        },
        this);
    g_free(address);
  }

  void connected(GDBusConnection* connection) {
    connection_ = connection;
    subscription_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, server_interface, nullptr, server_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
           GVariant* parameters, gpointer data) {
          static_cast<DbusNotifier*>(data)->on_signal(sender, signal, parameters);
        },
        this, nullptr);
    watch_ = g_bus_watch_name_on_connection(
        connection_, server_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
          static_cast<DbusNotifier*>(data)->owner_changed(owner);
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
          static_cast<DbusNotifier*>(data)->owner_changed(nullptr);
        },
        this, nullptr);
    advance();
  }

  void close_connection() {
    if (connection_ == nullptr) return;
    g_bus_unwatch_name(watch_);
    g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    g_object_unref(connection_);
    connection_ = nullptr;
  }

  // Another server, or none: what the old one announced and owes is void.
  void owner_changed(const gchar* owner) {
    const std::string now = owner ? owner : "";
    if (now == owner_) return;
    if (!owner_.empty()) {
      capabilities_.reset();
      waiting_.clear();
    }
    owner_ = now;
  }

  void ask_capabilities() {
    asking_capabilities_ = true;
    g_dbus_connection_call(
        connection_, server_name, server_path, server_interface, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* self = static_cast<DbusNotifier*>(data);
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          self->asking_capabilities_ = false;
          if (reply == nullptr) {
            g_error_free(error);
            // No server to show them: they are dropped, and the next one asks again.
            self->drop_queue();
            return;
          }
          std::vector<std::string> announced;
          GVariantIter* names = nullptr;
          g_variant_get(reply, "(as)", &names);
          const gchar* name = nullptr;
          while (g_variant_iter_next(names, "&s", &name)) announced.emplace_back(name);
          g_variant_iter_free(names);
          g_variant_unref(reply);
          self->capabilities_ = read_capabilities(announced);
          self->advance();
        },
        this);
  }

  void send(Job job) {
    const bool waiting = static_cast<bool>(job.answer) && capabilities_->actions;
    const NotifyCall call = notify_call(job.request, sender_, *capabilities_, waiting);
    // Without actions on the server nothing can answer: the notification is only shown.
    auto* answer = new AnswerSink(waiting ? std::move(job.answer) : AnswerSink{});
    struct Pending {
      DbusNotifier* self;
      AnswerSink* answer;
    };
    g_dbus_connection_call(
        connection_, server_name, server_path, server_interface, "Notify", notify_parameters(call),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          std::unique_ptr<AnswerSink> answer(pending->answer);
          DbusNotifier* self = pending->self;
          delete pending;
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (reply == nullptr) {
            g_error_free(error);
            return;
          }
          guint32 id = 0;
          g_variant_get(reply, "(u)", &id);
          g_variant_unref(reply);
          if (*answer && !g_cancellable_is_cancelled(self->cancellable_)) {
            self->waiting_.insert_or_assign(id, std::move(*answer));
          }
        },
        new Pending{this, answer});
  }

  void on_signal(const gchar* sender, const gchar* signal, GVariant* parameters) {
    // Only the server that showed them speaks for its notifications.
    if (sender == nullptr || owner_.empty() || owner_ != sender) return;
    const std::string_view name = signal;
    if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const gchar* key = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &key);
      auto found = waiting_.find(id);
      if (found == waiting_.end()) return;
      // At most one answer: the entry goes before the answer is given.
      AnswerSink answer = std::move(found->second);
      waiting_.erase(found);
      const std::string_view action = key;
      answer(action == default_action ? tap_action : action);
    } else if (name == "NotificationClosed" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 id = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      waiting_.erase(id);
    }
  }

  const NotifierSender sender_;
  const ThreadStarter start_thread_;
  const std::unique_ptr<GMainContext, ContextUnref> context_;
  std::mutex start_mutex_;
  bool started_ = false;
  std::mutex inbox_mutex_;
  std::deque<Job> inbox_;

  // The notifier's thread only.
  GCancellable* cancellable_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint subscription_ = 0;
  guint watch_ = 0;
  bool connecting_ = false;
  bool asking_capabilities_ = false;
  std::string owner_;
  std::optional<ServerCapabilities> capabilities_;
  std::deque<Job> queued_;
  std::map<guint32, AnswerSink> waiting_;
};

}  // namespace

std::shared_ptr<DesktopNotifier> make_dbus_notifier(NotifierSender sender,
                                                    ThreadStarter start_thread) {
  return std::make_shared<DbusNotifier>(std::move(sender), std::move(start_thread));
}

}  // namespace linux_desktop

std::shared_ptr<DesktopNotifier> make_platform_notifier(NotifierSender sender,
                                                        ThreadStarter start_thread) {
  return linux_desktop::make_dbus_notifier(std::move(sender), std::move(start_thread));
}

}  // namespace velmo::plugins::notification
