/*
 * Puts an icon into an X11 tray through GtkStatusIcon and turns its button signals into
 * TrayMouseEvents. create() configures the icon while it is hidden and docks it last. Until the
 * destructor hides it, update_shown() decides whether it shows, from two flags: the one the
 * application sets and the one that says the icon is in the host. Button signals reach deliver(),
 * which calls the application's callback. A release may then also open the menu, so its handler
 * has to allow for a callback that destroyed the icon.
 */
#include "velmo/platform/gtk/xembed_tray_icon.h"

#include <cmath>

#include "velmo/platform/gtk/gtk_window.h"

// GtkStatusIcon is deprecated in GTK 3 yet the only XEmbed tray client it has; this file is
// its one user.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace velmo::platform::gtk {
namespace {

// Other buttons, such as the extra ones numbered from 8, give nullopt: deliver() drops them and
// they match no menu condition.
std::optional<MouseButton> button_of(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY: return MouseButton::left;
    case GDK_BUTTON_MIDDLE: return MouseButton::middle;
    case GDK_BUTTON_SECONDARY: return MouseButton::right;
    default: return std::nullopt;
  }
}

}  // namespace

Result<std::unique_ptr<XembedTrayIcon>> XembedTrayIcon::create(const TrayIconOptions& options,
                                                               TrayIconCallbacks callbacks) {
  if (gdk_display_get_default() == nullptr) {
    return fail(ErrorKind::tray, "there is no display for a tray icon");
  }
  GtkStatusIcon* native = gtk_status_icon_new();
  if (native == nullptr) return fail(ErrorKind::tray, "the toolkit could not create a tray icon");
  // Stays off screen until it is added to the host below.
  gtk_status_icon_set_visible(native, FALSE);
  auto self = std::make_unique<XembedTrayIcon>(Key{}, native, std::move(callbacks));
  self->id_ = options.id;
  self->visible_ = options.visible;
  self->menu_on_left_click_ = options.menu_on_left_click;
  self->menu_on_right_click_ = options.menu_on_right_click;
  // An image that cannot be converted leaves the icon without one; the rest still works.
  (void)self->set_icon(options.icon);
  // Unlike the image, a menu that cannot be used fails the whole creation; self then goes out of
  // scope and its destructor hides the icon.
  if (auto set = self->set_menu(options.menu); !set) return std::unexpected(set.error());
  (void)self->set_tooltip(options.tooltip);
  (void)self->set_title(options.title);
  gtk_status_icon_set_name(native, options.id.c_str());
  (void)self->add_to_host();
  return self;
}

XembedTrayIcon::XembedTrayIcon(Key, GtkStatusIcon* icon, TrayIconCallbacks callbacks)
    : icon_(icon), callbacks_(std::move(callbacks)) {
  signals_.push_back(
      connect_signal(icon, "button-press-event", &XembedTrayIcon::on_button_press, this));
  signals_.push_back(
      connect_signal(icon, "button-release-event", &XembedTrayIcon::on_button_release, this));
}

XembedTrayIcon::~XembedTrayIcon() {
  *alive_ = false;
  // The connections go before the icon is hidden, so that no handler is called on an object being
  // torn down.
  signals_.clear();
  gtk_status_icon_set_visible(icon_.get(), FALSE);
}

bool XembedTrayIcon::is_embedded() const {
  return gtk_status_icon_is_embedded(icon_.get()) != FALSE;
}

void XembedTrayIcon::update_shown() {
  // Both flags must hold: with visible_ true and in_host_ false the icon stays hidden, and a later
  // add_to_host() brings it up without another set_visible().
  gtk_status_icon_set_visible(icon_.get(), visible_ && in_host_);
}

Result<void> XembedTrayIcon::set_icon(std::optional<RgbaImage> icon) {
  if (!icon) {
    gtk_status_icon_set_from_pixbuf(icon_.get(), nullptr);
    return {};
  }
  auto pixbuf = pixbuf_from_rgba(*icon);
  // The image shown so far stays in place on this failure.
  if (!pixbuf) return fail(ErrorKind::invalid, "the tray icon's pixels do not match its size");
  gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
  return {};
}

Result<void> XembedTrayIcon::set_tooltip(std::string_view tooltip) {
  // GTK needs a terminated string, which a string_view does not promise, hence the copy. Null, not
  // an empty text, is what removes the tooltip.
  const std::string text(tooltip);
  gtk_status_icon_set_tooltip_text(icon_.get(), text.empty() ? nullptr : text.c_str());
  return {};
}

Result<void> XembedTrayIcon::set_title(std::string_view title) {
  // XEmbed trays show no text beside the icon; the title only names it for accessibility.
  const std::string text(title);
  gtk_status_icon_set_title(icon_.get(), text.c_str());
  return {};
}

Result<void> XembedTrayIcon::set_menu(std::shared_ptr<Menu> menu) {
  auto gtk_menu = gtk_menu_of(std::move(menu));
  // menu_ is not touched yet, so after a failure the former menu keeps working.
  if (!gtk_menu) return std::unexpected(gtk_menu.error());
  menu_ = std::move(*gtk_menu);
  return {};
}

Result<void> XembedTrayIcon::set_visible(bool visible) {
  visible_ = visible;
  update_shown();
  return {};
}

Result<void> XembedTrayIcon::set_menu_on_left_click(bool enabled) {
  menu_on_left_click_ = enabled;
  return {};
}

Result<void> XembedTrayIcon::add_to_host() {
  // GtkStatusIcon docks itself into whichever tray manager owns the screen, also a later one.
  in_host_ = true;
  update_shown();
  return {};
}

Result<void> XembedTrayIcon::remove_from_host() {
  in_host_ = false;
  update_shown();
  return {};
}

void XembedTrayIcon::deliver(const GdkEventButton* event) {
  const auto button = button_of(event->button);
  if (!button || !callbacks_.on_mouse_event) return;
  TrayMouseEvent out;
  // GDK reports a double click as press, release, press, 2BUTTON_PRESS, release. The callback
  // therefore gets click down, up, down, then double_click, then click up; state keeps its default
  // for the double click.
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      out.kind = TrayMouseEvent::Kind::click;
      out.state = ButtonState::down;
      break;
    case GDK_2BUTTON_PRESS: out.kind = TrayMouseEvent::Kind::double_click; break;
    case GDK_BUTTON_RELEASE:
      out.kind = TrayMouseEvent::Kind::click;
      out.state = ButtonState::up;
      break;
    default: return;  // triple presses have no event of their own
  }
  // GDK 3 counts in logical pixels; the factor turns them into device pixels. At scale 2 an x_root
  // of 100.5 becomes 201 and an icon 24 wide becomes 48.
  const int scale = event->window != nullptr ? gdk_window_get_scale_factor(event->window) : 1;
  out.id = id_;
  out.button = *button;
  out.x = event->x_root * scale;
  out.y = event->y_root * scale;
  GdkRectangle area{};
  // Without a known geometry the icon's origin and size keep their defaults and the event is still
  // delivered.
  if (gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr)) {
    out.icon_origin = {area.x * scale, area.y * scale};
    // Clamped before the cast, which would turn a width of -1 at scale 1 into 4294967295.
    out.icon_size = {static_cast<std::uint32_t>(std::max(area.width, 0) * scale),
                     static_cast<std::uint32_t>(std::max(area.height, 0) * scale)};
  }
  callbacks_.on_mouse_event(std::move(out));
}

gboolean XembedTrayIcon::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  static_cast<XembedTrayIcon*>(self)->deliver(event);
  return TRUE;
}

gboolean XembedTrayIcon::on_button_release(GtkStatusIcon*, GdkEventButton* event,
                                           gpointer self_ptr) {
  auto* self = static_cast<XembedTrayIcon*>(self_ptr);
  // The callback run by deliver() may destroy the icon. The member alive_ is the strong reference,
  // so this weak one expires with the object and shows, without reading self, that self is gone.
  std::weak_ptr<bool> alive = self->alive_;
  self->deliver(event);
  if (alive.expired()) return TRUE;
  const auto button = button_of(event->button);
  // Read after the callback, so a change it makes to the flags or the menu already applies to this
  // click.
  const bool wants_menu = (button == MouseButton::left && self->menu_on_left_click_) ||
                          (button == MouseButton::right && self->menu_on_right_click_);
  if (wants_menu && self->menu_) {
    self->menu_->popup_at_pointer(reinterpret_cast<const GdkEvent*>(event));
  }
  return TRUE;
}

}  // namespace velmo::platform::gtk
