/*
 * Answers the platform interface by passing each request to the GTK, WebKitGTK or system helper
 * that does the work, and turns failures into Result errors. create_event_loop comes first: it
 * starts GTK and sets the flag that windows, menus, tray icons and dialogs check before they are
 * made. Web views need a window from this backend and take their engine context from a map keyed
 * by data folder, which owns the contexts.
 */
#include "velmo/platform/gtk/gtk_backend.h"

#include <map>
#include <system_error>

#include "velmo/diag/startup_marks.h"
#include "velmo/platform/graphics_facts.h"
#include "velmo/platform/gtk/engine_start.h"
#include "velmo/platform/gtk/gtk_about.h"
#include "velmo/platform/gtk/gtk_loop.h"
#include "velmo/platform/gtk/gtk_monitors.h"
#include "velmo/platform/gtk/gtk_utils.h"
#include "velmo/platform/gtk/gtk_window.h"
#include "velmo/platform/gtk/tray_factory.h"
#include "velmo/platform/gtk/wkg_webview.h"
#include "velmo/platform/process_facts.h"

namespace velmo::platform {
namespace gtk {
namespace {

// Read before main() runs, so a later rename or deletion of the file cannot change the answer.
const Result<std::filesystem::path> g_executable_path = []() -> Result<std::filesystem::path> {
  // A failed read is stored too, so later callers get the same error instead of a second attempt.
  auto path = platform::executable_path();
  if (!path) {
    return fail(ErrorKind::system,
                "cannot read /proc/self/exe: " + os_error_text(path.error().value()));
  }
  return std::move(*path);
}();

class GtkBackend final : public Backend {
 public:
  std::string_view os_name() const override { return "linux"; }

  // fill_random answers zero for success or a system error number, which becomes the error's text.
  Result<void> random_bytes(std::span<std::byte> out) override {
    if (const int code = fill_random(out); code != 0) {
      return fail(ErrorKind::system, os_error_text(code));
    }
    return {};
  }

  Result<std::filesystem::path> executable_path() override { return g_executable_path; }

  std::vector<MonitorInfo> monitors() const override { return display_monitors(); }
  std::optional<PhysicalPosition> cursor_position() const override { return pointer_position(); }
  std::optional<GraphicsFacts> graphics_facts() const override { return read_graphics_facts(); }

  Result<std::unique_ptr<EventLoop>> create_event_loop() override {
    // The flag stays set after the loop is destroyed, so a backend makes one loop in its life. The
    // loop takes the calling thread as its own, so call this on the thread that will run it.
    if (loop_made_) return fail(ErrorKind::invalid, "this backend already has an event loop");
    // Unlike gtk_init, this returns when no display opens instead of ending the process. The flag
    // is still unset then, so the caller may try again.
    if (!gtk_init_check(nullptr, nullptr)) {
      return fail(ErrorKind::system,
                  "cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    loop_made_ = true;
    return std::make_unique<GtkEventLoop>();
  }

  Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                WindowCallbacks callbacks) override {
    if (!loop_made_) return fail(ErrorKind::invalid, "windows come after the event loop");
    auto window = GtkWindowImpl::create(options, std::move(callbacks));
    if (!window) return std::unexpected(window.error());
    return std::unique_ptr<Window>(std::move(*window));
  }

  std::string_view script_transport() const override { return webkit_script_transport(); }

  // WebKitGTK makes its views at once.
  void create_webview(Window& host, const WebViewOptions& options, WebViewCallbacks callbacks,
                      WebViewCreated done) override {
    // The callback runs before create_webview returns, for success and failure alike, so the
    // caller's state must be ready before the call.
    done(make_webview(host, options, std::move(callbacks)));
  }

  Result<std::unique_ptr<WebView>> make_webview(Window& host, const WebViewOptions& options,
                                                WebViewCallbacks callbacks) {
    // A GTK window can only come from create_window here, so passing this cast also implies that
    // GTK has been started.
    auto* window = dynamic_cast<GtkWindowImpl*>(&host);
    if (window == nullptr) return fail(ErrorKind::invalid, "the host window is not a GTK window");
    // An empty map means this backend has no context yet, the last moment the renderer choice can
    // count. The first view's policy therefore decides, and later views' policies do not change
    // it.
    if (contexts_.empty()) choose_engine_renderer(options.compositing);
    auto context = context_for(options.data_directory);
    if (!context) return std::unexpected(context.error());
    startup_mark("web context");
    start_network_early(*context, options.url);
    auto view = WkgWebView::create(*window, *context, options, std::move(callbacks));
    if (!view) return std::unexpected(view.error());
    return std::unique_ptr<WebView>(std::move(*view));
  }

  Result<std::shared_ptr<Menu>> create_menu(std::span<const MenuItemSpec> items,
                                            MenuCallbacks callbacks) override {
    if (!loop_made_) return fail(ErrorKind::invalid, "menus come after the event loop");
    return make_linux_menu(items, std::move(callbacks));
  }

  Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconOptions& options,
                                                     TrayIconCallbacks callbacks) override {
    if (!loop_made_) return fail(ErrorKind::invalid, "tray icons come after the event loop");
    return make_linux_tray_icon(options, std::move(callbacks));
  }

  // A null parent, or a window of another kind, casts to null and the dialog opens on its own.
  Result<void> show_about(const AboutInfo& info, Window* parent) override {
    if (!loop_made_) return fail(ErrorKind::invalid, "dialogs come after the event loop");
    return show_about_dialog(info, dynamic_cast<GtkWindowImpl*>(parent));
  }

 private:
  // One engine context per data folder: views that share browsing data share its processes.
  Result<WebKitWebContext*> context_for(const std::filesystem::path& data_directory) {
    // Folders are compared as written, without touching the disk: `data/web` and `data/web/` are
    // two keys and get two contexts.
    if (auto found = contexts_.find(data_directory); found != contexts_.end()) {
      return found->second.get();
    }
    g_object_ptr<WebKitWebContext> context;
    if (data_directory.empty()) {
      // The default context is only lent to us, so a reference is added for the smart pointer to
      // release later.
      context.reset(WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_context_get_default())));
    } else {
      std::error_code error;
      // With an error code this does not throw for file system failures, and a folder that already
      // exists is no error.
      std::filesystem::create_directories(data_directory, error);
      if (error) {
        return fail(ErrorKind::io, "cannot create the browsing-data folder " +
                                       data_directory.string() + ": " +
                                       os_error_text(error.value()));
      }
      const std::string folder = data_directory.string();
      // Data and cache share the one folder, so a profile stays in a single place.
      g_object_ptr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
          "base-data-directory", folder.c_str(), "base-cache-directory", folder.c_str(), nullptr));
      context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    }
    // The pointer is read before the move empties `context`. Callers borrow it; the map holds the
    // reference. Failures return earlier and are not stored, so a later call tries the folder
    // again.
    WebKitWebContext* raw = context.get();
    contexts_.emplace(data_directory, std::move(context));
    return raw;
  }

  bool loop_made_ = false;
  std::map<std::filesystem::path, g_object_ptr<WebKitWebContext>> contexts_;
};

}  // namespace
}  // namespace gtk

// Does not touch the display yet; GTK starts in create_event_loop.
std::unique_ptr<Backend> make_gtk_backend() {
  return std::make_unique<gtk::GtkBackend>();
}

}  // namespace velmo::platform
