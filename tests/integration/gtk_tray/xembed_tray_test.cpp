#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/integration/gtk_tray/tray_support.h"
#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/linux_tray_icon.h"
#include "velmo/platform/gtk/tray_factory.h"
#include "velmo/platform/gtk/xembed_tray_icon.h"

namespace tray_test {
namespace {

using velmo::platform::gtk::GtkMenuImpl;
using velmo::platform::gtk::LinuxTrayIcon;
using velmo::platform::gtk::XembedTrayIcon;
using Kind = MenuItemSpec::Kind;

// An XEmbed system tray on the test's display, ended with the test.
class TrayHost {
 public:
  ~TrayHost() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool start() {
    gchar* argv[] = {const_cast<gchar*>(TRAY_HOST_PROGRAM),
                     const_cast<gchar*>("--edge"),
                     const_cast<gchar*>("top"),
                     const_cast<gchar*>("--height"),
                     const_cast<gchar*>("32"),
                     const_cast<gchar*>("--widthtype"),
                     const_cast<gchar*>("request"),
                     nullptr};
    return g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                         nullptr) != FALSE;
  }

 private:
  GPid pid_ = 0;
};

bool xdotool(std::vector<std::string> args) {
  std::vector<gchar*> argv{const_cast<gchar*>(XDOTOOL_PROGRAM)};
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  return g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

class TrayXembed : public GtkTest {
 protected:
  void make_icon() {
    auto made = velmo::platform::gtk::make_linux_menu(
        std::vector<MenuItemSpec>{{Kind::normal, "show", "显示主窗口"},
                                  {Kind::normal, "quit", "退出"}},
        recorder.menu_callbacks());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    menu = std::dynamic_pointer_cast<GtkMenuImpl>(*made);
    TrayIconOptions options;
    options.id = "main-tray";
    options.icon = test_image();
    options.tooltip = "Orvanel";
    options.menu = menu;
    options.menu_on_left_click = false;
    TrayIconCallbacks callbacks;
    callbacks.on_mouse_event = [this](TrayMouseEvent event) {
      recorder.events.push_back(std::move(event));
    };
    auto icon = velmo::platform::gtk::make_linux_tray_icon(options, std::move(callbacks));
    ASSERT_TRUE(icon.has_value()) << icon.error().message;
    tray = std::move(*icon);
    auto* linux_icon = dynamic_cast<LinuxTrayIcon*>(tray.get());
    ASSERT_NE(linux_icon, nullptr);
    xembed = linux_icon->xembed();
    ASSERT_NE(xembed, nullptr) << "without a watcher on the bus the icon should use XEmbed";
  }

  Recorder recorder;
  std::shared_ptr<GtkMenuImpl> menu;
  std::unique_ptr<TrayIcon> tray;
  XembedTrayIcon* xembed = nullptr;
};

TEST_F(TrayXembed, WithoutAnyHostTheIconIsMadeAndWaits) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  pump_for(0.3);
  EXPECT_FALSE(xembed->is_embedded());
  EXPECT_TRUE(tray->set_tooltip("still fine"));
  RgbaImage broken = test_image(2, 2);
  broken.pixels.resize(3);
  EXPECT_FALSE(tray->set_icon(broken));
}

TEST_F(TrayXembed, ButtonsInATrayHostBecomeClicksAndTheRightReleaseOpensTheMenu) {
  if (std::string(TRAY_HOST_PROGRAM).empty() || std::string(XDOTOOL_PROGRAM).empty()) {
    GTEST_SKIP() << "needs an XEmbed tray host (Debian package trayer) and xdotool";
  }
  ASSERT_NO_FATAL_FAILURE(make_icon());
  // The host comes after the icon: GtkStatusIcon docks into it by itself.
  TrayHost host;
  ASSERT_TRUE(host.start());
  ASSERT_TRUE(pump_until([&] { return xembed->is_embedded(); }, 10)) << "never docked";
  pump_for(0.5);

  struct Case {
    const char* what;
    std::vector<std::string> xdotool;
    std::vector<std::string> clicks;
    bool menu_opens;
  };
  const Case cases[] = {
      {"left click", {"click", "1"}, {"click/left/down", "click/left/up"}, false},
      {"middle click", {"click", "2"}, {"click/middle/down", "click/middle/up"}, false},
      {"right press alone", {"mousedown", "3"}, {"click/right/down"}, false},
      {"right release", {"mouseup", "3"}, {"click/right/up"}, true},
      {"left double click",
       {"click", "--repeat", "2", "--delay", "60", "1"},
       {"click/left/down", "click/left/up", "click/left/down", "double_click/left",
        "click/left/up"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the host put the icon; it may move as the host lays itself out.
    GdkRectangle area{};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    ASSERT_TRUE(gtk_status_icon_get_geometry(xembed->native(), nullptr, &area, nullptr));
    G_GNUC_END_IGNORE_DEPRECATIONS
    recorder.events.clear();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(area.x + area.width / 2),
                         std::to_string(area.y + area.height / 2)}));
    ASSERT_TRUE(xdotool(c.xdotool));
    pump_until([&] { return recorder.events.size() >= c.clicks.size(); }, 5);
    pump_for(0.2);
    EXPECT_EQ(recorder.clicks(), c.clicks);
    for (const auto& event : recorder.events) {
      EXPECT_EQ(event.id, "main-tray");
      EXPECT_EQ(event.icon_origin, (PhysicalPosition{area.x, area.y}));
      EXPECT_EQ(event.icon_size, (PhysicalSize{static_cast<std::uint32_t>(area.width),
                                               static_cast<std::uint32_t>(area.height)}));
      EXPECT_NEAR(event.x, area.x + area.width / 2, 1);
      EXPECT_NEAR(event.y, area.y + area.height / 2, 1);
    }
    EXPECT_EQ(menu->is_open(), c.menu_opens);
    gtk_menu_popdown(menu->native());
    pump_until([&] { return !menu->is_open(); }, 2);
    pump_for(0.2);
  }
}

}  // namespace
}  // namespace tray_test
