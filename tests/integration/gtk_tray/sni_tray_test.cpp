#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "tests/integration/gtk_tray/tray_support.h"
#include "tests/integration/gtk_tray/watcher_peer.h"
#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/linux_tray_icon.h"
#include "velmo/platform/gtk/sni_tray_icon.h"
#include "velmo/platform/gtk/tray_factory.h"

namespace tray_test {
namespace {

using velmo::platform::gtk::GtkMenuImpl;
using velmo::platform::gtk::LinuxTrayIcon;
using velmo::platform::gtk::SniTrayIcon;
using Kind = MenuItemSpec::Kind;

std::vector<std::uint8_t> base64_decode(const std::string& text) {
  gsize length = 0;
  guchar* data = g_base64_decode(text.c_str(), &length);
  std::vector<std::uint8_t> out(data, data + length);
  g_free(data);
  return out;
}

// One item of a GetLayout answer, as "label[!disabled][=checked]{children}" like the GTK side.
std::string layout_text(const json& node) {
  std::string out;
  for (const json& child : node["children"]) {
    const json& props = child["props"];
    if (!out.empty()) out += " ";
    if (props.value("type", "") == "separator") {
      out += "---";
      continue;
    }
    out += props.value("label", "");
    if (!props.value("enabled", true)) out += "!";
    if (props.value("toggle-type", "") == "checkmark") {
      out += props.value("toggle-state", 0) == 1 ? "=on" : "=off";
    }
    if (props.value("children-display", "") == "submenu") out += "{" + layout_text(child) + "}";
  }
  return out;
}

// The layout id of the first item with `label`, searched depth first.
std::optional<int> layout_id(const json& node, const std::string& label) {
  for (const json& child : node["children"]) {
    if (child["props"].value("label", "") == label) return child["id"].get<int>();
    if (auto inner = layout_id(child, label)) return inner;
  }
  return std::nullopt;
}

class TraySni : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    if (!WatcherPeer::available()) GTEST_SKIP() << "no python3 with PyGObject for the watcher peer";
    if (watcher_first) {
      ASSERT_TRUE(peer.start());
    }
  }

  // The tray set-up's icon and menu (two items, in this order), made without waiting for a host.
  void create_icon(std::vector<MenuItemSpec> items = {{Kind::normal, "show", "显示主窗口"},
                                                      {Kind::normal, "quit", "退出"}}) {
    auto made = velmo::platform::gtk::make_linux_menu(items, recorder.menu_callbacks());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    menu = std::dynamic_pointer_cast<GtkMenuImpl>(*made);
    TrayIconOptions options;
    options.id = "main-tray";
    options.icon = image;
    options.tooltip = "Orvanel";
    options.title = "Orvanel CRM";
    options.menu = menu;
    options.menu_on_left_click = false;
    TrayIconCallbacks callbacks;
    callbacks.on_mouse_event = [this](TrayMouseEvent event) {
      recorder.events.push_back(std::move(event));
    };
    callbacks.on_host_restarted = [this] {
      // What the core does when the host comes back.
      ++recorder.host_restarts;
      ASSERT_TRUE(tray->remove_from_host());
      ASSERT_TRUE(tray->add_to_host());
    };
    auto icon = velmo::platform::gtk::make_linux_tray_icon(options, std::move(callbacks));
    ASSERT_TRUE(icon.has_value()) << icon.error().message;
    tray = std::move(*icon);
    linux_icon = dynamic_cast<LinuxTrayIcon*>(tray.get());
    ASSERT_NE(linux_icon, nullptr);
  }

  // Waits until the item has registered with the watcher and its menu is on the bus.
  void wait_registered() {
    auto registered = peer.wait_event("registered");
    ASSERT_TRUE(registered.has_value()) << "the item never registered with the watcher";
    item = (*registered)["item"];
    sni = linux_icon->sni();
    ASSERT_NE(sni, nullptr);
    // The menu server puts its object on the bus from a callback of its own, which a loaded
    // machine can run after the item has registered.
    ASSERT_TRUE(pump_until(
        [&] {
          return peer.exchange({{"cmd", "layout"}, {"item", item}}).value("ok", false);
        },
        5))
        << "the item's menu never appeared on the bus";
  }

  void make_icon(std::vector<MenuItemSpec> items = {{Kind::normal, "show", "显示主窗口"},
                                                    {Kind::normal, "quit", "退出"}}) {
    ASSERT_NO_FATAL_FAILURE(create_icon(std::move(items)));
    ASSERT_NE(linux_icon->sni(), nullptr)
        << "a watcher is on the bus, so the icon should be an SNI item";
    ASSERT_NO_FATAL_FAILURE(wait_registered());
  }

  json layout() { return peer.request({{"cmd", "layout"}, {"item", item}})["root"]; }

  WatcherPeer peer;
  Recorder recorder;
  RgbaImage image = test_image();
  std::shared_ptr<GtkMenuImpl> menu;
  std::unique_ptr<TrayIcon> tray;
  LinuxTrayIcon* linux_icon = nullptr;
  SniTrayIcon* sni = nullptr;
  std::string item;
  bool watcher_first = true;
};

TEST_F(TraySni, RegistersWithItsPropertiesAndIcon) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  const std::regex name_form("org\\.kde\\.StatusNotifierItem-" + std::to_string(getpid()) +
                             "-[0-9]+");
  EXPECT_TRUE(std::regex_match(sni->bus_name(), name_form)) << sni->bus_name();
  EXPECT_EQ(item, sni->bus_name() + "/StatusNotifierItem");

  const json props = peer.request({{"cmd", "properties"}, {"item", item}});
  EXPECT_EQ(props["Category"], "ApplicationStatus");
  EXPECT_EQ(props["Id"], "main-tray");
  EXPECT_EQ(props["Title"], "Orvanel CRM");
  EXPECT_EQ(props["Status"], "Active");
  EXPECT_EQ(props["IconName"], "");
  EXPECT_EQ(props["ItemIsMenu"], false);
  EXPECT_EQ(props["Menu"], menu->dbus_object_path());
  EXPECT_EQ(props["ToolTip"], json::parse(R"(["", [], "Orvanel", ""])"));

  ASSERT_EQ(props["IconPixmap"].size(), 1u);
  const json& pixmap = props["IconPixmap"][0];
  EXPECT_EQ(pixmap[0], 32);
  EXPECT_EQ(pixmap[1], 32);
  const auto argb = base64_decode(pixmap[2]);
  const RgbaImage rgba = test_image();
  ASSERT_EQ(argb.size(), rgba.pixels.size());
  for (std::size_t i = 0; i < argb.size(); i += 4) {
    ASSERT_EQ(
        (std::array{argb[i], argb[i + 1], argb[i + 2], argb[i + 3]}),
        (std::array{rgba.pixels[i + 3], rgba.pixels[i], rgba.pixels[i + 1], rgba.pixels[i + 2]}))
        << "pixel " << i / 4;
  }
}

TEST_F(TraySni, AnImageThatCannotBeConvertedLeavesTheIconWithoutOne) {
  image.pixels.resize(image.pixels.size() - 1);
  ASSERT_NO_FATAL_FAILURE(make_icon());
  const json props = peer.request({{"cmd", "properties"}, {"item", item}});
  EXPECT_EQ(props["IconPixmap"], json::array());
  EXPECT_EQ(props["ToolTip"][2], "Orvanel");
  EXPECT_EQ(layout_text(layout()), "显示主窗口 退出");
}

TEST_F(TraySni, ChangesAreSignalledAndReadBack) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  struct Case {
    const char* signal;
    std::function<velmo::Result<void>()> change;
    const char* property;
    json expected;
  };
  const Case cases[] = {
      {"NewToolTip", [&] { return tray->set_tooltip("3 new leads"); }, "ToolTip",
       json::parse(R"(["", [], "3 new leads", ""])")},
      {"NewTitle", [&] { return tray->set_title("Leads"); }, "Title", "Leads"},
      {"NewStatus", [&] { return tray->set_visible(false); }, "Status", "Passive"},
      {"NewStatus", [&] { return tray->set_visible(true); }, "Status", "Active"},
      {"NewIcon", [&] { return tray->set_icon(std::nullopt); }, "IconPixmap", json::array()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.change()) << c.signal;
    auto signal = peer.wait_event("signal");
    ASSERT_TRUE(signal.has_value()) << c.signal << " never arrived";
    EXPECT_EQ((*signal)["name"], c.signal);
    if (std::string(c.property) == "Status") {
      EXPECT_EQ((*signal)["args"], json::array({c.expected}));
    }
    EXPECT_EQ(peer.request({{"cmd", "properties"}, {"item", item}})[c.property], c.expected)
        << c.property;
  }

  // A malformed icon is refused and the old one stays.
  ASSERT_TRUE(tray->set_icon(test_image(2, 2)));
  ASSERT_TRUE(peer.wait_event("signal"));
  RgbaImage broken = test_image(2, 2);
  broken.pixels.pop_back();
  EXPECT_FALSE(tray->set_icon(broken));
  const json pixmaps = peer.request({{"cmd", "properties"}, {"item", item}})["IconPixmap"];
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0][0], 2);
}

TEST_F(TraySni, HostCallsBecomeClicksAtThePoint) {
  struct Case {
    const char* method;
    bool menu_on_left_click;
    std::vector<std::string> clicks;
    bool menu_opens;
  };
  const Case cases[] = {
      {"Activate", false, {"click/left/down", "click/left/up"}, false},
      {"Activate", true, {"click/left/down", "click/left/up"}, true},
      {"SecondaryActivate", false, {"click/middle/down", "click/middle/up"}, false},
      {"ContextMenu", false, {"click/right/down", "click/right/up"}, true},
      {"Scroll", false, {}, false},
  };
  ASSERT_NO_FATAL_FAILURE(make_icon());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.menu_on_left_click ? " (menu on left click)" : ""));
    ASSERT_TRUE(tray->set_menu_on_left_click(c.menu_on_left_click));
    recorder.events.clear();
    const json args =
        std::string(c.method) == "Scroll" ? json::array({3, "vertical"}) : json::array({412, 37});
    peer.request({{"cmd", "call"}, {"item", item}, {"method", c.method}, {"args", args}});
    pump_for(0.2);
    EXPECT_EQ(recorder.clicks(), c.clicks);
    for (const auto& event : recorder.events) {
      EXPECT_EQ(event.id, "main-tray");
      EXPECT_EQ(event.x, 412);
      EXPECT_EQ(event.y, 37);
    }
    EXPECT_EQ(menu->is_open(), c.menu_opens);
    gtk_menu_popdown(menu->native());
    pump_until([&] { return !menu->is_open(); }, 2);
  }
}

TEST_F(TraySni, LayoutMirrorsTheMenuAndFollowsIt) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  EXPECT_EQ(layout_text(layout()), "显示主窗口 退出");

  const std::vector<MenuItemSpec> items{
      {Kind::normal, "show", "Show _window"},
      {Kind::check, "pin", "Pinned", true, true},
      {Kind::separator},
      {Kind::submenu, "more", "More", true, false, {{Kind::normal, "about", "About", false}}},
      {Kind::normal, "quit", "Quit", false},
  };
  ASSERT_TRUE(menu->set_items(items));
  EXPECT_TRUE(pump_until(
      [&] { return layout_text(layout()) == "Show __window Pinned=on --- More{About!} Quit!"; }, 5))
      << layout_text(layout());

  ASSERT_TRUE(menu->set_text("show", "Open"));
  ASSERT_TRUE(menu->set_enabled("quit", true));
  ASSERT_TRUE(menu->set_checked("pin", false));
  EXPECT_TRUE(pump_until(
      [&] { return layout_text(layout()) == "Open Pinned=off --- More{About!} Quit"; }, 5))
      << layout_text(layout());
}

TEST_F(TraySni, HostClicksOnItemsReachTheHandler) {
  ASSERT_NO_FATAL_FAILURE(
      make_icon({{Kind::normal, "show", "显示主窗口"},
                 {Kind::check, "pin", "Pinned", true, false},
                 {Kind::submenu, "more", "More", true, false, {{Kind::normal, "about", "About"}}},
                 {Kind::normal, "quit", "退出"}}));
  const json root = layout();
  for (const char* label : {"退出", "About", "Pinned", "显示主窗口"}) {
    auto id = layout_id(root, label);
    ASSERT_TRUE(id.has_value()) << label;
    peer.request({{"cmd", "event"}, {"item", item}, {"menu_id", *id}, {"name", "clicked"}});
  }
  ASSERT_TRUE(pump_until([&] { return recorder.activated.size() == 4; }, 5));
  EXPECT_EQ(recorder.activated, (std::vector<std::string>{"quit", "about", "pin", "show"}));

  // The clicked check item is checked on both sides now.
  EXPECT_TRUE(
      pump_until([&] { return layout_text(layout()).find("Pinned=on") != std::string::npos; }, 5));
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu->native()));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(g_list_nth_data(children, 1))));
  g_list_free(children);

  // A submenu is no choice, and a disabled item cannot be chosen, whatever the host sends.
  ASSERT_TRUE(menu->set_enabled("quit", false));
  for (const char* label : {"More", "退出"}) {
    peer.request({{"cmd", "event"},
                  {"item", item},
                  {"menu_id", *layout_id(root, label)},
                  {"name", "clicked"}});
  }
  pump_for(0.3);
  EXPECT_EQ(recorder.activated.size(), 4u);
}

TEST_F(TraySni, LeavingTheHostDropsTheItemAndComingBackRegistersAgain) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  const std::string first_name = sni->bus_name();
  ASSERT_TRUE(tray->remove_from_host());
  auto gone = peer.wait_event("unregistered");
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ((*gone)["item"], item);
  EXPECT_EQ(peer.request({{"cmd", "items"}}), json::array());

  ASSERT_TRUE(tray->add_to_host());
  auto back = peer.wait_event("registered");
  ASSERT_TRUE(back.has_value());
  EXPECT_NE((*back)["service"], first_name);
  EXPECT_EQ(peer.request({{"cmd", "items"}}), json::array({(*back)["item"]}));
  // Twice in a row changes nothing.
  ASSERT_TRUE(tray->add_to_host());
  EXPECT_TRUE(peer.drain_events("registered").empty());
}

TEST_F(TraySni, AWatcherRestartMakesTheItemRegisterAgain) {
  ASSERT_NO_FATAL_FAILURE(make_icon());
  peer.stop();
  ASSERT_TRUE(peer.start());
  ASSERT_TRUE(pump_until([&] { return recorder.host_restarts == 1; }, 10));
  auto registered = peer.wait_event("registered");
  ASSERT_TRUE(registered.has_value()) << "the item did not come back to the new watcher";
  item = (*registered)["item"];
  EXPECT_EQ(peer.request({{"cmd", "properties"}, {"item", item}})["ToolTip"][2], "Orvanel");
  EXPECT_EQ(layout_text(layout()), "显示主窗口 退出");
  EXPECT_EQ(recorder.host_restarts, 1);
}

// The client started before the desktop's panel, as a start at log-on may.
class TraySniLateWatcher : public TraySni {
 protected:
  void SetUp() override {
    watcher_first = false;
    TraySni::SetUp();
  }
};

TEST_F(TraySniLateWatcher, TheIconBecomesOneItemWithAllItWasGiven) {
  ASSERT_NO_FATAL_FAILURE(create_icon());
  pump_for(0.3);
  EXPECT_EQ(linux_icon->sni(), nullptr);
  EXPECT_NE(linux_icon->xembed(), nullptr) << "an XEmbed host could show it meanwhile";
  // Changes while waiting count as much as the first settings.
  ASSERT_TRUE(tray->set_tooltip("3 new leads"));
  ASSERT_TRUE(tray->set_menu_on_left_click(true));

  ASSERT_TRUE(peer.start());
  ASSERT_NO_FATAL_FAILURE(wait_registered());
  EXPECT_EQ(linux_icon->xembed(), nullptr) << "still an XEmbed icon as well";
  EXPECT_EQ(peer.request({{"cmd", "items"}}), json::array({item}));
  EXPECT_TRUE(peer.drain_events("registered").empty()) << "registered more than once";

  const json props = peer.request({{"cmd", "properties"}, {"item", item}});
  EXPECT_EQ(props["Id"], "main-tray");
  EXPECT_EQ(props["Title"], "Orvanel CRM");
  EXPECT_EQ(props["ToolTip"][2], "3 new leads");
  EXPECT_EQ(props["Menu"], menu->dbus_object_path());
  ASSERT_EQ(props["IconPixmap"].size(), 1u);
  EXPECT_EQ(base64_decode(props["IconPixmap"][0][2]), *velmo::platform::gtk::argb_from_rgba(image));
  EXPECT_EQ(layout_text(layout()), "显示主窗口 退出");

  // The handlers came along: the host's click reaches the tray's, a menu choice the menu's.
  peer.request(
      {{"cmd", "call"}, {"item", item}, {"method", "Activate"}, {"args", json::array({5, 5})}});
  pump_until([&] { return recorder.events.size() >= 2 && menu->is_open(); }, 5);
  EXPECT_EQ(recorder.clicks(), (std::vector<std::string>{"click/left/down", "click/left/up"}));
  EXPECT_TRUE(menu->is_open()) << "the left click lost its menu";
  gtk_menu_popdown(menu->native());
  peer.request({{"cmd", "event"},
                {"item", item},
                {"menu_id", *layout_id(layout(), "退出")},
                {"name", "clicked"}});
  pump_until([&] { return !recorder.activated.empty(); }, 5);
  EXPECT_EQ(recorder.activated, (std::vector<std::string>{"quit"}));
}

TEST_F(TraySniLateWatcher, AnIconOutOfTheHostStaysOutUntilAddedAgain) {
  ASSERT_NO_FATAL_FAILURE(create_icon());
  ASSERT_TRUE(tray->remove_from_host());
  ASSERT_TRUE(peer.start());
  ASSERT_TRUE(pump_until([&] { return linux_icon->sni() != nullptr; }, 10));
  EXPECT_EQ(linux_icon->xembed(), nullptr);
  EXPECT_TRUE(peer.drain_events("registered").empty());
  ASSERT_TRUE(tray->add_to_host());
  ASSERT_NO_FATAL_FAILURE(wait_registered());
  EXPECT_EQ(peer.request({{"cmd", "items"}}), json::array({item}));
}

}  // namespace
}  // namespace tray_test
