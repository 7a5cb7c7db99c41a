#include "velmo/platform/gtk/linux_tray_icon.h"

namespace velmo::platform::gtk {
namespace {

bool has_owner(GDBusConnection* bus, const char* name) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      &raw);
  g_error_ptr error(raw);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

}  // namespace

Result<std::unique_ptr<LinuxTrayIcon>> LinuxTrayIcon::create(GDBusConnection* bus,
                                                             const TrayIconOptions& options,
                                                             TrayIconCallbacks callbacks) {
  // Refused here, so that a failure below can only mean that XEmbed is out of reach.
  if (auto menu = gtk_menu_of(options.menu); !menu) return std::unexpected(menu.error());
  auto self = std::make_unique<LinuxTrayIcon>(Key{}, bus, options, std::move(callbacks));
  if (bus != nullptr && has_owner(bus, kStatusNotifierWatcher)) {
    if (auto made = self->become_sni(); !made) return std::unexpected(made.error());
    return self;
  }
  auto xembed = XembedTrayIcon::create(options, self->callbacks_);
  if (xembed) {
    self->xembed_ = std::move(*xembed);
  } else if (bus == nullptr) {
    return std::unexpected(xembed.error());
  }
  if (bus != nullptr) {
    // Also reports a watcher that came between the check above and this call.
    self->watch_id_ = g_bus_watch_name_on_connection(
        bus, kStatusNotifierWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
        &LinuxTrayIcon::on_watcher_appeared, nullptr, self.get(), nullptr);
  }
  return self;
}

LinuxTrayIcon::LinuxTrayIcon(Key, GDBusConnection* bus, const TrayIconOptions& options,
                             TrayIconCallbacks callbacks)
    : bus_(bus != nullptr ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr),
      options_(options),
      callbacks_(std::move(callbacks)) {}

LinuxTrayIcon::~LinuxTrayIcon() {
  if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
}

void LinuxTrayIcon::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*,
                                        gpointer self_ptr) {
  auto* self = static_cast<LinuxTrayIcon*>(self_ptr);
  // Later watchers are the item's own business: it registers again with each.
  if (self->sni_) return;
  // When the item cannot be made, the XEmbed icon goes on serving.
  (void)self->become_sni();
}

Result<void> LinuxTrayIcon::become_sni() {
  auto sni = SniTrayIcon::create(bus_.get(), options_, callbacks_);
  if (!sni) return std::unexpected(sni.error());
  if (!in_host_) (void)(*sni)->remove_from_host();
  xembed_.reset();
  sni_ = std::move(*sni);
  return {};
}

TrayIcon* LinuxTrayIcon::current() const {
  if (sni_) return sni_.get();
  return xembed_.get();
}

Result<void> LinuxTrayIcon::update(const std::function<Result<void>(TrayIcon&)>& change,
                                   const std::function<void()>& keep) {
  if (TrayIcon* icon = current()) {
    if (auto done = change(*icon); !done) return done;
  }
  keep();
  return {};
}

Result<void> LinuxTrayIcon::set_icon(std::optional<RgbaImage> icon) {
  // With nothing serving, the item that comes later would judge it; judge it now instead.
  if (icon && current() == nullptr) {
    if (auto valid = argb_from_rgba(*icon); !valid) return std::unexpected(valid.error());
  }
  return update([&](TrayIcon& native) { return native.set_icon(icon); },
                [&] { options_.icon = std::move(icon); });
}

Result<void> LinuxTrayIcon::set_tooltip(std::string_view tooltip) {
  return update([&](TrayIcon& native) { return native.set_tooltip(tooltip); },
                [&] { options_.tooltip = tooltip; });
}

Result<void> LinuxTrayIcon::set_title(std::string_view title) {
  return update([&](TrayIcon& native) { return native.set_title(title); },
                [&] { options_.title = title; });
}

Result<void> LinuxTrayIcon::set_menu(std::shared_ptr<Menu> menu) {
  if (auto own = gtk_menu_of(menu); !own) return std::unexpected(own.error());
  return update([&](TrayIcon& native) { return native.set_menu(menu); },
                [&] { options_.menu = std::move(menu); });
}

Result<void> LinuxTrayIcon::set_visible(bool visible) {
  return update([&](TrayIcon& native) { return native.set_visible(visible); },
                [&] { options_.visible = visible; });
}

Result<void> LinuxTrayIcon::set_menu_on_left_click(bool enabled) {
  return update([&](TrayIcon& native) { return native.set_menu_on_left_click(enabled); },
                [&] { options_.menu_on_left_click = enabled; });
}

Result<void> LinuxTrayIcon::add_to_host() {
  return update([](TrayIcon& native) { return native.add_to_host(); }, [&] { in_host_ = true; });
}

Result<void> LinuxTrayIcon::remove_from_host() {
  return update([](TrayIcon& native) { return native.remove_from_host(); },
                [&] { in_host_ = false; });
}

}  // namespace velmo::platform::gtk
