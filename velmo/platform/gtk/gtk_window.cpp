/*
 * Wraps one GTK 3 top-level window. create() builds and configures the widget, connects its
 * signals and shows it if asked; from then on calls go down to GTK, and GTK's events come back
 * through the static handlers into the WindowCallbacks. The sizes and positions it reports are
 * physical pixels, GDK's application pixels times the scale factor. destroyed_ is shared by both
 * directions: GTK may destroy the widget while this object lives on, so methods test the flag,
 * directly or through native() or gdk_window(), and then answer with a neutral value or an error.
 */
#include "velmo/platform/gtk/gtk_window.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/gtk_monitors.h"

namespace velmo::platform::gtk {
namespace {

constexpr long kIconicState = 3;  // ICCCM WM_STATE value of a minimised window

bool is_x11(GdkWindow* window) {
  return window != nullptr && GDK_IS_X11_WINDOW(window);
}

// Reads a 32-bit property straight from the X server, bypassing GDK's cached state, which lags
// behind until the loop has handled the window manager's events.
std::optional<long> read_x11_property(GdkWindow* window, const char* name, const char* type) {
  GdkAtom actual_type = GDK_NONE;
  gint actual_format = 0;
  gint length = 0;
  guchar* data = nullptr;
  // The length asked for is in bytes and GDK rounds it up to whole 32-bit units, so 1 is enough to
  // fetch one item.
  if (!gdk_property_get(window, gdk_atom_intern_static_string(name),
                        gdk_atom_intern_static_string(type), 0, 1, FALSE, &actual_type,
                        &actual_format, &length, &data)) {
    return std::nullopt;
  }
  g_str_ptr owned(reinterpret_cast<gchar*>(data));
  // GDK hands format-32 items back as C longs.
  if (actual_format != 32 || length < static_cast<gint>(sizeof(long))) return std::nullopt;
  long value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

g_object_ptr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image) {
  // A 2 by 3 image needs 2 * 3 * 4 = 24 bytes. The product is taken in size_t, as 32-bit
  // arithmetic would already wrap for 65536 by 65536.
  const std::size_t expected = std::size_t{image.width} * image.height * 4;
  // The width limit is G_MAXINT / 4 because the row stride passed below, width * 4, has to fit an
  // int as well.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != expected ||
      image.width > G_MAXINT / 4 || image.height > G_MAXINT) {
    return nullptr;
  }
  // g_bytes_new copies the pixels and the pixbuf holds its own reference to that copy, so the
  // result outlives both the image and this local.
  g_bytes_ptr bytes(g_bytes_new(image.pixels.data(), image.pixels.size()));
  return g_object_ptr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
}

Result<std::unique_ptr<GtkWindowImpl>> GtkWindowImpl::create(const WindowOptions& options,
                                                             WindowCallbacks callbacks) {
  // GTK keeps a reference of its own to a top-level window until it is destroyed; this extra one
  // keeps the pointer valid after that, so the object can outlive its widget.
  auto window = g_object_adopt_ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  if (!window) return fail(ErrorKind::system, "the toolkit could not create a window");
  GtkWindow* native = window.get();

  gtk_window_set_title(native, options.title.c_str());
  gtk_window_set_default_size(native, static_cast<int>(std::lround(options.size.width)),
                              static_cast<int>(std::lround(options.size.height)));
  GdkGeometry geometry{};
  // Each limit is optional; GTK reads only the fields whose flag is set, so the zeros left in
  // geometry do not act as limits.
  int hints = 0;
  if (options.min_size) {
    geometry.min_width = static_cast<int>(std::lround(options.min_size->width));
    geometry.min_height = static_cast<int>(std::lround(options.min_size->height));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (options.max_size) {
    geometry.max_width = static_cast<int>(std::lround(options.max_size->width));
    geometry.max_height = static_cast<int>(std::lround(options.max_size->height));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(native, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  if (options.center) {
    gtk_window_set_position(native, GTK_WIN_POS_CENTER);
  } else if (options.position) {
    gtk_window_move(native, static_cast<int>(std::lround(options.position->x)),
                    static_cast<int>(std::lround(options.position->y)));
  }
  gtk_window_set_decorated(native, options.decorations);
  gtk_window_set_resizable(native, options.resizable);
  if (options.icon) {
    auto pixbuf = pixbuf_from_rgba(*options.icon);
    if (!pixbuf) return fail(ErrorKind::invalid, "the window icon's pixels do not match its size");
    gtk_window_set_icon(native, pixbuf.get());
  }

  auto self = std::make_unique<GtkWindowImpl>(Key{}, std::move(window), std::move(callbacks));
  // The handlers get the raw address of this object, so they are connected once it sits at its
  // final place on the heap. Showing comes last, so the first configure and focus events already
  // reach the callbacks.
  self->connect_signals();
  if (options.visible) gtk_widget_show(GTK_WIDGET(native));
  return self;
}

GtkWindowImpl::GtkWindowImpl(Key, g_object_ptr<GtkWindow> window, WindowCallbacks callbacks)
    : window_(std::move(window)), callbacks_(std::move(callbacks)) {}

// Clearing the connections first keeps on_destroy from reporting an end that the owner itself
// brought about. The bar's own destroy handler is not among them and still runs, so the bar goes
// while menu_bar_ is alive and can be detached. After an earlier destroy() the flag skips the
// second gtk_widget_destroy.
GtkWindowImpl::~GtkWindowImpl() {
  signals_.clear();
  if (bar_widget_ != nullptr) gtk_widget_destroy(bar_widget_);
  if (!destroyed_) {
    destroyed_ = true;
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

void GtkWindowImpl::connect_signals() {
  gpointer widget = window_.get();
  signals_.push_back(connect_signal(widget, "delete-event", &on_delete, this));
  signals_.push_back(connect_signal(widget, "destroy", &on_destroy, this));
  signals_.push_back(connect_signal(widget, "configure-event", &on_configure, this));
  signals_.push_back(connect_signal(widget, "focus-in-event", &on_focus_in, this));
  signals_.push_back(connect_signal(widget, "focus-out-event", &on_focus_out, this));
  signals_.push_back(connect_signal(widget, "notify::scale-factor", &on_scale, this));
  if (GtkSettings* settings = gtk_settings_get_default()) {
    signals_.push_back(connect_signal(settings, "notify::gtk-application-prefer-dark-theme",
                                      &on_dark_theme, this));
  }
}

// Puts the window back where hide() found it, before mapping it, since a window manager may place
// a newly shown window afresh. The saved place is used once and then forgotten.
void GtkWindowImpl::show(bool maximized) {
  if (destroyed_) return;
  GtkWindow* native = window_.get();
  if (hidden_at_) {
    gtk_window_move(native, hidden_at_->first, hidden_at_->second);
    hidden_at_.reset();
  }
  gtk_widget_show(GTK_WIDGET(native));
  if (maximized) gtk_window_maximize(native);
}

void GtkWindowImpl::hide() {
  if (destroyed_) return;
  GtkWindow* native = window_.get();
  // Only a visible window's position is recorded, so hiding twice keeps the first value. It stays
  // in application pixels, the unit gtk_window_move takes, and needs no scaling.
  if (gtk_widget_get_visible(GTK_WIDGET(native))) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(native, &x, &y);
    hidden_at_.emplace(x, y);
  }
  gtk_widget_hide(GTK_WIDGET(native));
}

bool GtkWindowImpl::is_visible() const {
  return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_.get()));
}

bool GtkWindowImpl::is_minimized() const {
  if (destroyed_) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (gdk == nullptr) return false;
  if (is_x11(gdk)) {
    if (auto state = read_x11_property(gdk, "WM_STATE", "WM_STATE")) return *state == kIconicState;
  }
  return (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool GtkWindowImpl::is_maximized() const {
  return !destroyed_ && gtk_window_is_maximized(window_.get());
}

void GtkWindowImpl::unminimize() {
  if (destroyed_ || !is_minimized()) return;
  gtk_window_deiconify(window_.get());
}

bool GtkWindowImpl::is_foreground() const {
  if (destroyed_) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (gdk == nullptr) return false;
  if (is_x11(gdk)) {
    // The window manager's own record of the active window, read now.
    GdkWindow* root = gdk_screen_get_root_window(gdk_window_get_screen(gdk));
    if (auto active = read_x11_property(root, "_NET_ACTIVE_WINDOW", "WINDOW")) {
      return static_cast<unsigned long>(*active) == gdk_x11_window_get_xid(gdk);
    }
  }
  return gtk_window_is_active(window_.get());
}

// Returns true once GTK has been asked, whether or not focus follows; false means only that the
// window is gone. An unrealised widget has no GDK window, which is_x11 takes as not X11, so the
// call then goes out with GDK_CURRENT_TIME.
bool GtkWindowImpl::request_foreground() {
  if (destroyed_) return false;
  GtkWindow* native = window_.get();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native));
  // Window managers refuse activation without a recent user time (focus-stealing prevention);
  // the X server's current time is always recent enough.
  guint32 timestamp = is_x11(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(native, timestamp);
  // The answer comes later as a focus event; the request itself was made.
  return true;
}

// GTK's size leaves the window manager's decorations out; 800 by 600 at scale 2 gives 1600 by
// 1200. The clamp keeps a negative value from turning into a huge unsigned one.
PhysicalSize GtkWindowImpl::inner_size() const {
  if (destroyed_) return {};
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_.get(), &width, &height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width * scale)),
                      static_cast<std::uint32_t>(std::max(0, height * scale))};
}

double GtkWindowImpl::scale_factor() const {
  if (destroyed_) return 1.0;
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
}

std::string GtkWindowImpl::title() const {
  if (destroyed_) return {};
  const char* text = gtk_window_get_title(window_.get());
  return text != nullptr ? text : "";
}

void GtkWindowImpl::set_title(std::string_view title) {
  if (destroyed_) return;
  gtk_window_set_title(window_.get(), std::string(title).c_str());
}

GdkWindow* GtkWindowImpl::gdk_window() const {
  return destroyed_ ? nullptr : gtk_widget_get_window(GTK_WIDGET(window_.get()));
}

int GtkWindowImpl::scale() const {
  return destroyed_ ? 1 : std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_.get())));
}

// The frame extents include the window manager's decorations. Before realisation there is no frame
// to ask about, so the inner size stands in; after destruction that is the empty value.
PhysicalSize GtkWindowImpl::outer_size() const {
  GdkWindow* gdk = gdk_window();
  if (gdk == nullptr) return inner_size();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  const int factor = scale();
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, frame.width * factor)),
                      static_cast<std::uint32_t>(std::max(0, frame.height * factor))};
}

std::optional<PhysicalPosition> GtkWindowImpl::inner_position() const {
  GdkWindow* gdk = gdk_window();
  if (gdk == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const int factor = scale();
  return PhysicalPosition{x * factor, y * factor};
}

std::optional<PhysicalPosition> GtkWindowImpl::outer_position() const {
  GdkWindow* gdk = gdk_window();
  if (gdk == nullptr) return std::nullopt;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  const int factor = scale();
  return PhysicalPosition{frame.x * factor, frame.y * factor};
}

Result<void> GtkWindowImpl::toggle_maximize() {
  if (destroyed_) return fail(ErrorKind::not_found, "the window is gone");
  if (is_maximized()) {
    gtk_window_unmaximize(window_.get());
  } else {
    gtk_window_maximize(window_.get());
  }
  return {};
}

Result<void> GtkWindowImpl::minimize() {
  if (destroyed_) return fail(ErrorKind::not_found, "the window is gone");
  gtk_window_iconify(window_.get());
  return {};
}

Result<void> GtkWindowImpl::set_fullscreen(bool fullscreen) {
  if (destroyed_) return fail(ErrorKind::not_found, "the window is gone");
  if (fullscreen) {
    gtk_window_fullscreen(window_.get());
  } else {
    gtk_window_unfullscreen(window_.get());
  }
  return {};
}

// Reads the state GDK last heard from the window manager, so a set_fullscreen() call shows here
// only after the loop has handled the reply.
bool GtkWindowImpl::is_fullscreen() const {
  GdkWindow* gdk = gdk_window();
  return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

// Dark when the application's flag is set or, failing that, when the theme's name contains "dark"
// in any letter case: "Adwaita-dark" gives dark, "Adwaita" gives light.
std::optional<Theme> GtkWindowImpl::theme() const {
  if (destroyed_) return std::nullopt;
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_.get()));
  if (settings == nullptr) return std::nullopt;
  gboolean prefer_dark = FALSE;
  gchar* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &raw_name, nullptr);
  g_str_ptr name(raw_name);
  if (prefer_dark != FALSE) return Theme::dark;
  // Dark variants are shipped as themes of their own, named so ("Adwaita-dark").
  std::string lowered = name ? name.get() : "";
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered.find("dark") != std::string::npos ? Theme::dark : Theme::light;
}

std::optional<MonitorInfo> GtkWindowImpl::current_monitor() const {
  GdkWindow* gdk = gdk_window();
  if (gdk == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  if (monitor == nullptr) return std::nullopt;
  return monitor_info(monitor);
}

// Replaces the bar; a null menu removes it and leaves the box around the content in place for a
// later one. The checks come first, so a refused menu leaves the current bar untouched.
Result<void> GtkWindowImpl::set_menu_bar(std::shared_ptr<Menu> menu) {
  GtkWindow* window = native();
  if (window == nullptr) return fail(ErrorKind::invalid, "the window is gone");
  // Taken before menu is moved from below; menu_bar_ then keeps the object alive behind this raw
  // pointer. A null menu casts to null too, so the check also tests menu itself.
  auto* impl = dynamic_cast<GtkMenuImpl*>(menu.get());
  if (menu && impl == nullptr) {
    return fail(ErrorKind::invalid, "the menu was not made by this backend");
  }
  // The bar's destroy handler detaches it from the old menu.
  if (bar_widget_ != nullptr) gtk_widget_destroy(bar_widget_);
  // Only after the old bar is destroyed: its handler looks up the old menu through menu_bar_.
  menu_bar_ = std::move(menu);
  if (impl == nullptr) return {};
  if (bar_box_ == nullptr) {
    // The web view moves into a box below the bar, once.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(window)); content != nullptr) {
      // The window may hold the only reference to the content, and removing it drops that one.
      g_object_ref(content);
      gtk_container_remove(GTK_CONTAINER(window), content);
      gtk_box_pack_end(GTK_BOX(box), content, TRUE, TRUE, 0);
      g_object_unref(content);
    }
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show(box);
    bar_box_ = box;
    bar_accelerators_ = g_object_ptr<GtkAccelGroup>(gtk_accel_group_new());
    gtk_window_add_accel_group(window, bar_accelerators_.get());
  }
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_box_pack_start(GTK_BOX(bar_box_), bar, FALSE, FALSE, 0);
  impl->attach_bar(GTK_MENU_SHELL(bar), bar_accelerators_.get());
  // Runs when a bar is replaced or removed and when the whole window is destroyed with the bar
  // inside. GTK may emit destroy more than once for a widget; the pointer comparison lets only the
  // current bar through, and only once.
  g_signal_connect(bar, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                     auto* owner = static_cast<GtkWindowImpl*>(self);
                     if (owner->bar_widget_ != widget) return;
                     owner->bar_widget_ = nullptr;
                     if (auto* menu = dynamic_cast<GtkMenuImpl*>(owner->menu_bar_.get())) {
                       menu->detach_bar(GTK_MENU_SHELL(widget));
                     }
                   }),
                   this);
  gtk_widget_show(bar);
  bar_widget_ = bar;
  return {};
}

void GtkWindowImpl::destroy() {
  if (destroyed_) return;
  // on_destroy runs inside this call and reports the end.
  gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

gboolean GtkWindowImpl::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  if (window->callbacks_.on_close_requested) window->callbacks_.on_close_requested();
  // The window is never destroyed here: when nothing prevented the close, the core destroys it.
  return TRUE;
}

// The flag goes up before the callback, so code called from it already sees the window as gone.
// Nothing is read from the window after the callback.
void GtkWindowImpl::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  if (window->destroyed_) return;
  window->destroyed_ = true;
  if (window->callbacks_.on_destroyed) window->callbacks_.on_destroyed();
}

// GTK sends this event for moves and resizes alike, so both values are compared with the last
// reported ones: dragging the window leaves the size equal and calls only on_moved. The stored
// values start empty, which differs from any size or position, so the first event reports both.
gboolean GtkWindowImpl::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const int scale = gtk_widget_get_scale_factor(widget);
  PhysicalSize size{static_cast<std::uint32_t>(std::max(0, event->width * scale)),
                    static_cast<std::uint32_t>(std::max(0, event->height * scale))};
  // The outer position is the frame's, decorations included, as on other systems.
  GdkRectangle frame{event->x, event->y, event->width, event->height};
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_get_frame_extents(gdk, &frame);
  PhysicalPosition position{frame.x * scale, frame.y * scale};
  if (size != window->last_size_) {
    window->last_size_ = size;
    if (window->callbacks_.on_resized) window->callbacks_.on_resized(size);
  }
  if (position != window->last_position_) {
    window->last_position_ = position;
    if (window->callbacks_.on_moved) window->callbacks_.on_moved(position);
  }
  // FALSE lets GTK's own handler run too, which it needs to lay out the window at its new size.
  return FALSE;
}

gboolean GtkWindowImpl::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  if (window->callbacks_.on_focus_changed) window->callbacks_.on_focus_changed(true);
  return FALSE;
}

gboolean GtkWindowImpl::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  if (window->callbacks_.on_focus_changed) window->callbacks_.on_focus_changed(false);
  return FALSE;
}

// The notification comes after the property has changed, so scale_factor() already gives the new
// value.
void GtkWindowImpl::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  if (window->callbacks_.on_scale_factor_changed) {
    window->callbacks_.on_scale_factor_changed(window->scale_factor());
  }
}

void GtkWindowImpl::on_dark_theme(GObject* settings, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (window->callbacks_.on_theme_changed) window->callbacks_.on_theme_changed(dark != FALSE);
}

}  // namespace velmo::platform::gtk
