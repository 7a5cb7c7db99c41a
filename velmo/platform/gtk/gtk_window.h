#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_utils.h"

namespace velmo::platform::gtk {

// A top-level GtkWindow. Loop thread only, like everything in this backend.
class GtkWindowImpl final : public Window {
 public:
  static Result<std::unique_ptr<GtkWindowImpl>> create(const WindowOptions& options,
                                                       WindowCallbacks callbacks);

  // Only create() can make one; the key keeps the constructor usable by make_unique.
  struct Key {
    explicit Key() = default;
  };
  GtkWindowImpl(Key, g_object_ptr<GtkWindow> window, WindowCallbacks callbacks);
  ~GtkWindowImpl() override;

  void show(bool maximized) override;
  void hide() override;
  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  void unminimize() override;
  bool is_foreground() const override;
  bool request_foreground() override;
  PhysicalSize inner_size() const override;
  double scale_factor() const override;
  std::string title() const override;
  void set_title(std::string_view title) override;
  PhysicalSize outer_size() const override;
  std::optional<PhysicalPosition> inner_position() const override;
  std::optional<PhysicalPosition> outer_position() const override;
  Result<void> toggle_maximize() override;
  std::optional<Theme> theme() const override;
  std::optional<MonitorInfo> current_monitor() const override;
  Result<void> set_menu_bar(std::shared_ptr<Menu> menu) override;
  Result<void> minimize() override;
  Result<void> set_fullscreen(bool fullscreen) override;
  bool is_fullscreen() const override;
  void destroy() override;

  // Null once the native window is gone.
  GtkWindow* native() const { return destroyed_ ? nullptr : window_.get(); }

 private:
  void connect_signals();
  // The realised GDK window; null before realisation and once destroyed.
  GdkWindow* gdk_window() const;
  int scale() const;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  static void on_dark_theme(GObject*, GParamSpec*, gpointer self);

  g_object_ptr<GtkWindow> window_;
  WindowCallbacks callbacks_;
  std::vector<SignalConnection> signals_;
  bool destroyed_ = false;
  std::optional<PhysicalSize> last_size_;
  std::optional<PhysicalPosition> last_position_;
  // Where the window stood when it was hidden, so that showing it puts it back there.
  std::optional<std::pair<int, int>> hidden_at_;
  // The bar above the content, in a box that holds both once a bar was first set.
  std::shared_ptr<Menu> menu_bar_;
  GtkWidget* bar_widget_ = nullptr;
  GtkWidget* bar_box_ = nullptr;
  // Where the bar's items put their accelerators; added to the window with the first bar.
  g_object_ptr<GtkAccelGroup> bar_accelerators_;
};

// An RGBA image as a pixbuf; null when the image is empty or malformed.
g_object_ptr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image);

}  // namespace velmo::platform::gtk
