// A window of the client's size with one web view at its defaults, and nothing else.
// Usage: bare_webview URL [--compositing=on|off]  (without it, the engine's own choice)

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The client's start-up marks (velmo/diag/startup_marks.h), for the steps this program shares.
void mark(const char* step) {
  if (std::getenv("VELMO_STARTUP_MARKS") == nullptr) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(
      stderr, "velmo-startup %lld %s\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
      step);
}

}  // namespace

int main(int argc, char** argv) {
  mark("main");
  const char* compositing = nullptr;
  if (argc == 3 && std::strncmp(argv[2], "--compositing=", 14) == 0) compositing = argv[2] + 14;
  const bool known = compositing == nullptr || std::strcmp(compositing, "on") == 0 ||
                     std::strcmp(compositing, "off") == 0;
  if ((argc != 2 && argc != 3) || (argc == 3 && compositing == nullptr) || !known) {
    std::fprintf(stderr, "usage: %s URL [--compositing=on|off]\n", argv[0]);
    return 2;
  }
  int gtk_argc = 1;
  if (!gtk_init_check(&gtk_argc, &argv)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  mark("event loop");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 850, 850);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  mark("window made");
  // The client's engine setting for a view without accelerated compositing (engine_start.h).
  if (compositing != nullptr && std::strcmp(compositing, "off") == 0 &&
      std::getenv("WEBKIT_FORCE_DMABUF_RENDERER") == nullptr) {
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  }
  GtkWidget* view = webkit_web_view_new();
  mark("web view made");
  if (compositing != nullptr) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        std::strcmp(compositing, "on") == 0 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  mark("load requested");
  gtk_widget_show_all(window);
  mark("windows");
  gtk_main();
  return 0;
}
