/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus and announcing it
 * to the StatusNotifierWatcher. create() fills the fields, exports the object, watches for the
 * watcher and asks for a bus name; the first answers to the last two arrive later from the main
 * loop, in either order, and each leads to try_register(), which acts once both are there. Hosts
 * then read the fields through on_get_property() and send clicks through on_method_call() to
 * deliver_clicks(). The bus callbacks carry a raw pointer to the icon, so the destructor has to
 * withdraw what is still outstanding.
 */
#include "velmo/platform/gtk/sni_tray_icon.h"

#include <unistd.h>

#include <limits>

namespace velmo::platform::gtk {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// GDBus checks incoming calls against this description before they reach the vtable, so the
// handlers may rely on the argument types given here, and property() has to return the types named
// here.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const noexcept {
    if (info != nullptr) g_dbus_node_info_unref(info);
  }
};

// Parsed once; immutable afterwards.
GDBusInterfaceInfo* item_interface() {
  static const std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(
      g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  return node ? g_dbus_node_info_lookup_interface(node.get(), kItemInterface) : nullptr;
}

// Process 4242 gets org.kde.StatusNotifierItem-4242-1, then -2 and so on. The counter is shared by
// the icons of the process and moves on at each name handed out, so a removed and re-added icon
// comes back under a new one.
std::string next_bus_name() {
  static unsigned counter = 0;
  return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
         std::to_string(++counter);
}

// An array with one image or none; its type is stated up front because an empty array has no
// element to infer it from. argb must be the converted form of icon, which set_icon() sees to by
// storing the two together.
GVariant* pixmaps(const std::optional<RgbaImage>& icon, const std::vector<std::uint8_t>& argb) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (icon) {
    g_variant_builder_add(
        &builder, "(ii@ay)", static_cast<gint32>(icon->width), static_cast<gint32>(icon->height),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  }
  return g_variant_builder_end(&builder);
}

}  // namespace

// Moves alpha to the front of each pixel, the order IconPixmap takes: the bytes 10 20 30 255
// become 255 10 20 30. The sides are capped at the gint32 maximum because pixmaps() sends them as
// signed 32-bit numbers.
Result<std::vector<std::uint8_t>> argb_from_rgba(const RgbaImage& image) {
  constexpr auto kMaxSide = static_cast<std::uint32_t>(std::numeric_limits<gint32>::max());
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    return fail(ErrorKind::invalid, "the tray icon must have a width and a height");
  }
  // Widened to 64 bits first: 65536 by 65536 would wrap to 0 in 32 bits, while even two sides at
  // the cap still fit here. Equality also makes the length a multiple of 4, which the loop below
  // needs.
  const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
  if (image.pixels.size() != expected) {
    return fail(ErrorKind::invalid, "the tray icon's pixels do not match its size");
  }
  std::vector<std::uint8_t> argb(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    argb[i] = image.pixels[i + 3];
    argb[i + 1] = image.pixels[i];
    argb[i + 2] = image.pixels[i + 1];
    argb[i + 3] = image.pixels[i + 2];
  }
  return argb;
}

// On failure the half-built icon is dropped and its destructor undoes the steps already taken. A
// menu that cannot be used fails the whole creation, unlike an image.
Result<std::unique_ptr<SniTrayIcon>> SniTrayIcon::create(GDBusConnection* bus,
                                                         const TrayIconOptions& options,
                                                         TrayIconCallbacks callbacks) {
  if (bus == nullptr) return fail(ErrorKind::tray, "there is no session bus");
  auto self = std::make_unique<SniTrayIcon>(Key{}, bus, std::move(callbacks));
  self->id_ = options.id;
  self->tooltip_ = options.tooltip;
  self->title_ = options.title;
  self->visible_ = options.visible;
  self->menu_on_left_click_ = options.menu_on_left_click;
  self->menu_on_right_click_ = options.menu_on_right_click;
  // An image that cannot be converted leaves the icon without one; the rest still works.
  if (options.icon) (void)self->set_icon(options.icon);
  if (options.menu) {
    if (auto set = self->set_menu(options.menu); !set) return std::unexpected(set.error());
  }
  // Exported before the name is asked for, so that a host following the registration finds the
  // object in place. Until here emit() has no object to send from and stays silent.
  if (auto exported = self->export_object(); !exported) return std::unexpected(exported.error());
  self->watch_id_ = g_bus_watch_name_on_connection(
      bus, kStatusNotifierWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, &SniTrayIcon::on_watcher_appeared,
      &SniTrayIcon::on_watcher_vanished, self.get(), nullptr);
  if (auto added = self->add_to_host(); !added) return std::unexpected(added.error());
  return self;
}

SniTrayIcon::SniTrayIcon(Key, GDBusConnection* bus, TrayIconCallbacks callbacks)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), callbacks_(std::move(callbacks)) {}

// Cancelling makes on_registered() return before it touches this object. The watch, the name and
// the export are released by their ids, where 0 means there is none.
SniTrayIcon::~SniTrayIcon() {
  *alive_ = false;
  if (pending_) g_cancellable_cancel(pending_.get());
  if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
  if (own_id_ != 0) g_bus_unown_name(own_id_);
  if (object_id_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_id_);
}

Result<void> SniTrayIcon::export_object() {
  GDBusInterfaceInfo* info = item_interface();
  if (info == nullptr) return fail(ErrorKind::tray, "the tray item's interface does not parse");
  // The first icon of the process sits where hosts look for it by bus name; any further one
  // gets a path of its own and registers with that path instead.
  for (unsigned n = 1; n < 1000; ++n) {
    const std::string path =
        n == 1 ? std::string(kItemPath) : kItemPath + ("/" + std::to_string(n));
    GError* raw = nullptr;
    const guint id = g_dbus_connection_register_object(bus_.get(), path.c_str(), info, vtable(),
                                                       this, nullptr, &raw);
    g_error_ptr error(raw);
    if (id != 0) {
      object_id_ = id;
      object_path_ = path;
      return {};
    }
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) {
      return fail(ErrorKind::tray,
                  std::string("the tray item could not be put on the bus: ") + error->message);
    }
  }
  return fail(ErrorKind::tray, "too many tray items in this process");
}

// Success means the name has been asked for; registration follows from on_name_acquired(). A
// second call while in the host changes nothing.
Result<void> SniTrayIcon::add_to_host() {
  if (in_host_) return {};
  in_host_ = true;
  bus_name_ = next_bus_name();
  name_owned_ = false;
  own_id_ = g_bus_own_name_on_connection(
      bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      &SniTrayIcon::on_name_acquired, &SniTrayIcon::on_name_lost, this, nullptr);
  return {};
}

// Withdraws the name but keeps the exported object and the watch, so a later add_to_host() can
// register with the watcher already known. Both records of registration are cleared, or
// try_register() would take the item as still announced to that watcher.
Result<void> SniTrayIcon::remove_from_host() {
  if (!in_host_) return {};
  in_host_ = false;
  if (pending_) g_cancellable_cancel(pending_.get());
  pending_.reset();
  registering_with_.clear();
  registered_with_.clear();
  // Hosts drop an item whose name leaves the bus; the watcher protocol has no unregister call.
  if (own_id_ != 0) g_bus_unown_name(own_id_);
  own_id_ = 0;
  name_owned_ = false;
  bus_name_.clear();
  return {};
}

void SniTrayIcon::on_name_acquired(GDBusConnection*, const gchar*, gpointer self_ptr) {
  auto* self = static_cast<SniTrayIcon*>(self_ptr);
  self->name_owned_ = true;
  self->try_register();
}

void SniTrayIcon::on_name_lost(GDBusConnection*, const gchar*, gpointer self_ptr) {
  // Only when the bus goes away or someone else holds our name: nothing we can register then.
  static_cast<SniTrayIcon*>(self_ptr)->name_owned_ = false;
}

void SniTrayIcon::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                      gpointer self_ptr) {
  auto* self = static_cast<SniTrayIcon*>(self_ptr);
  // The first appearance is the normal start; a later one means a new owner of the watcher's name,
  // which has not heard of this item.
  const bool restarted = self->watcher_seen_;
  self->watcher_seen_ = true;
  self->watcher_owner_ = owner;
  if (restarted && self->callbacks_.on_host_restarted) {
    // The core answers with remove_from_host() and add_to_host(), which registers afresh.
    self->callbacks_.on_host_restarted();
    return;
  }
  self->try_register();
}

void SniTrayIcon::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self_ptr) {
  auto* self = static_cast<SniTrayIcon*>(self_ptr);
  self->watcher_owner_.clear();
  self->registered_with_.clear();
}

// Called whenever one of its conditions may have become true, and does nothing until all hold: the
// icon wanted, its name owned, a watcher present. A watcher already registered with, or being
// asked right now, is not asked again.
void SniTrayIcon::try_register() {
  if (!in_host_ || !name_owned_ || watcher_owner_.empty()) return;
  if (registered_with_ == watcher_owner_ || registering_with_ == watcher_owner_) return;
  if (pending_) g_cancellable_cancel(pending_.get());
  pending_.reset(g_cancellable_new());
  registering_with_ = watcher_owner_;
  const std::string& service = object_path_ == kItemPath ? bus_name_ : object_path_;
  // Sent to the unique name, so the reply belongs to the watcher we saw.
  g_dbus_connection_call(bus_.get(), watcher_owner_.c_str(), kWatcherPath, kStatusNotifierWatcher,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", service.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, pending_.get(),
                         &SniTrayIcon::on_registered, this);
}

void SniTrayIcon::on_registered(GObject* source, GAsyncResult* result, gpointer self_ptr) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  g_error_ptr error(raw);
  if (reply != nullptr) g_variant_unref(reply);
  // A cancelled call may belong to an icon that is gone.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<SniTrayIcon*>(self_ptr);
  // A refusal leaves the icon waiting for the next watcher.
  if (!error) self->registered_with_ = self->registering_with_;
  // Cleared after a refusal too, otherwise try_register() would take the request as still under
  // way.
  self->registering_with_.clear();
  self->pending_.reset();
}

void SniTrayIcon::emit(const char* signal, GVariant* args) {
  if (object_id_ == 0) return;
  // Nobody to tell is not a failure: hosts read the properties when they come.
  g_dbus_connection_emit_signal(bus_.get(), nullptr, object_path_.c_str(), kItemInterface, signal,
                                args, nullptr);
}

// Converts before storing, so a malformed image leaves the old icon in place; no image clears it.
// NewIcon carries no data: hosts answer by reading IconPixmap, so both fields are set before it is
// sent.
Result<void> SniTrayIcon::set_icon(std::optional<RgbaImage> icon) {
  std::vector<std::uint8_t> argb;
  if (icon) {
    auto converted = argb_from_rgba(*icon);
    if (!converted) return std::unexpected(converted.error());
    argb = std::move(*converted);
  }
  icon_ = std::move(icon);
  argb_ = std::move(argb);
  emit("NewIcon");
  return {};
}

Result<void> SniTrayIcon::set_tooltip(std::string_view tooltip) {
  tooltip_ = tooltip;
  emit("NewToolTip");
  return {};
}

Result<void> SniTrayIcon::set_title(std::string_view title) {
  title_ = title;
  emit("NewTitle");
  return {};
}

Result<void> SniTrayIcon::set_menu(std::shared_ptr<Menu> menu) {
  auto gtk_menu = gtk_menu_of(std::move(menu));
  if (!gtk_menu) return std::unexpected(gtk_menu.error());
  menu_ = std::move(*gtk_menu);
  return {};
}

// Hiding keeps the item registered and only changes its status; hosts may leave a Passive item out
// of the tray.
Result<void> SniTrayIcon::set_visible(bool visible) {
  visible_ = visible;
  emit("NewStatus", g_variant_new("(s)", visible ? "Active" : "Passive"));
  return {};
}

Result<void> SniTrayIcon::set_menu_on_left_click(bool enabled) {
  menu_on_left_click_ = enabled;
  return {};
}

GVariant* SniTrayIcon::property(const gchar* name) const {
  const std::string_view key(name);
  if (key == "Category") return g_variant_new_string("ApplicationStatus");
  if (key == "Id") return g_variant_new_string(id_.c_str());
  if (key == "Title") return g_variant_new_string(title_.c_str());
  if (key == "Status") return g_variant_new_string(visible_ ? "Active" : "Passive");
  if (key == "IconName") return g_variant_new_string("");
  if (key == "IconPixmap") return pixmaps(icon_, argb_);
  if (key == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps(std::nullopt, {}), tooltip_.c_str(), "");
  }
  if (key == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (key == "Menu") {
    // An object path may not be empty, so the root path stands for no menu.
    return g_variant_new_object_path(menu_ ? menu_->dbus_object_path().c_str() : "/");
  }
  return nullptr;
}

GVariant* SniTrayIcon::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* name, GError** error, gpointer self) {
  GVariant* value = static_cast<SniTrayIcon*>(self)->property(name);
  if (value == nullptr) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  }
  return value;
}

// The bus reports a whole click in one call, so it is passed on as a press and a release. Either
// callback may destroy the icon; the weak pointer is a local copy, so it can be tested afterwards
// without touching a member.
void SniTrayIcon::deliver_clicks(MouseButton button, int x, int y) {
  std::weak_ptr<bool> alive = alive_;
  for (ButtonState state : {ButtonState::down, ButtonState::up}) {
    if (!callbacks_.on_mouse_event) return;
    TrayMouseEvent event;
    event.kind = TrayMouseEvent::Kind::click;
    event.id = id_;
    event.x = x;
    event.y = y;
    event.button = button;
    event.state = state;
    callbacks_.on_mouse_event(std::move(event));
    if (alive.expired() || !*alive.lock()) return;
  }
  // Read after the callbacks, so a handler that swaps the menu or these settings already affects
  // this click. A middle click opens no menu.
  const bool wants_menu = (button == MouseButton::left && menu_on_left_click_) ||
                          (button == MouseButton::right && menu_on_right_click_);
  if (wants_menu && menu_) menu_->popup_at_screen(x, y);
}

void SniTrayIcon::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* method, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer self_ptr) {
  auto* self = static_cast<SniTrayIcon*>(self_ptr);
  const std::string_view name(method);
  // Answer first: a menu opened below runs until the user closes it.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Scroll carries a number and a string, which the (ii) format below would not match.
  if (name == "Scroll") return;
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  if (name == "Activate") {
    self->deliver_clicks(MouseButton::left, x, y);
  } else if (name == "SecondaryActivate") {
    self->deliver_clicks(MouseButton::middle, x, y);
  } else if (name == "ContextMenu") {
    self->deliver_clicks(MouseButton::right, x, y);
  }
}

// The null entry is the property setter: the interface declares its properties as read-only.
const GDBusInterfaceVTable* SniTrayIcon::vtable() {
  static const GDBusInterfaceVTable table{
      &SniTrayIcon::on_method_call, &SniTrayIcon::on_get_property, nullptr, {}};
  return &table;
}

}  // namespace velmo::platform::gtk
