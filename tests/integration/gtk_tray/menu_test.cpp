/*
 * Builds a GTK menu from item descriptions and compares the widgets with a text form of the tree.
 * Updates address items by id, while the tests reach the native items by position. Activating a
 * native item must report its id to the recorder, but changes made from code must not. The fixture
 * makes a new sample menu for each test.
 */
#include <gtest/gtest.h>

#include "tests/integration/gtk_tray/tray_support.h"
#include "velmo/platform/gtk/gtk_menu.h"
#include "velmo/platform/gtk/gtk_window.h"
#include "velmo/platform/gtk/tray_factory.h"

namespace tray_test {
namespace {

using velmo::ErrorKind;
using velmo::platform::gtk::GtkMenuImpl;
using velmo::platform::gtk::GtkWindowImpl;
using Kind = MenuItemSpec::Kind;

// The top-level positions matter to the tests: show is 0, pin 1, the separator 2, more 3 and quit
// 4. The nested about item starts out disabled.
std::vector<MenuItemSpec> sample_items() {
  return {
      {Kind::normal, "show", "显示主窗口", true, false, {}},
      {Kind::check, "pin", "Stay _on top", true, true, {}},
      {Kind::separator, "", "", true, false, {}},
      {Kind::submenu,
       "more",
       "More",
       true,
       false,
       {{Kind::normal, "about", "About", false, false, {}}}},
      {Kind::normal, "quit", "退出", true, false, {}},
  };
}

// The native tree as text, one entry per item: "label[!disabled][=checked]{children}".
std::string native_tree(GtkMenu* menu) {
  std::string out;
  // The list is newly allocated and must be freed, but the widgets in it still belong to the menu.
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* child = children; child != nullptr; child = child->next) {
    GtkWidget* widget = GTK_WIDGET(child->data);
    if (!out.empty()) out += " ";
    // Handled before the label is read, as a separator is a kind of menu item too and would pass
    // for an ordinary one.
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      out += "---";
      continue;
    }
    out += gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    if (!gtk_widget_get_sensitive(widget)) out += "!";
    if (GTK_IS_CHECK_MENU_ITEM(widget)) {
      out += gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) ? "=on" : "=off";
    }
    // A submenu is written by the same function, so nesting of any depth shows as nested braces.
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
      out += "{" + native_tree(GTK_MENU(sub)) + "}";
    }
  }
  g_list_free(children);
  return out;
}

// The index counts separators as well.
GtkMenuItem* native_item(GtkMenu* menu, int index) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  auto* item = GTK_MENU_ITEM(g_list_nth_data(children, index));
  g_list_free(children);
  return item;
}

// Fixture that holds the sample menu with its callbacks wired to a recorder.
class TrayMenu : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    // A skip in the base set-up returns from that function alone, so without this check the menu
    // would be built with no display.
    if (IsSkipped()) return;
    auto made = GtkMenuImpl::create(sample_items(), recorder.menu_callbacks());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    menu = *made;
  }

  // Declared before the menu, so it is destroyed after the fixture has let go of the menu whose
  // callbacks write to it.
  Recorder recorder;
  std::shared_ptr<GtkMenuImpl> menu;
};

TEST_F(TrayMenu, BuildsTheTreeInOrderAndKeepsItInStep) {
  EXPECT_EQ(native_tree(menu->native()), "显示主窗口 Stay _on top=on --- More{About!} 退出");

  // Ids are found at any level: "about" sits inside the submenu and is changed just like the
  // top-level items.
  ASSERT_TRUE(menu->set_text("show", "Show"));
  ASSERT_TRUE(menu->set_enabled("quit", false));
  ASSERT_TRUE(menu->set_checked("pin", false));
  ASSERT_TRUE(menu->set_enabled("about", true));
  EXPECT_EQ(native_tree(menu->native()), "Show Stay _on top=off --- More{About} 退出!");

  const std::vector<MenuItemSpec> fewer{{Kind::normal, "quit", "Quit", true, false, {}}};
  // Replaces the whole tree, so the earlier items go and "quit" takes its new text.
  ASSERT_TRUE(menu->set_items(fewer));
  EXPECT_EQ(native_tree(menu->native()), "Quit");
  ASSERT_TRUE(menu->set_items({}));
  EXPECT_EQ(native_tree(menu->native()), "");
  EXPECT_TRUE(menu->empty());
}

TEST_F(TrayMenu, UpdatesOfUnknownOrUnfitItemsFail) {
  struct Case {
    const char* what;
    std::function<velmo::Result<void>()> call;
    ErrorKind kind;
  };
  // An id that is not there gives not_found, while a known id of the wrong kind gives invalid. The
  // sample's separator does carry an empty id, yet looking up "" must still find nothing.
  const Case cases[] = {
      {"enable an unknown id", [&] { return menu->set_enabled("nope", true); },
       ErrorKind::not_found},
      {"check an unknown id", [&] { return menu->set_checked("nope", true); },
       ErrorKind::not_found},
      {"rename an unknown id", [&] { return menu->set_text("nope", "x"); }, ErrorKind::not_found},
      {"ids match exactly", [&] { return menu->set_text("Show", "x"); }, ErrorKind::not_found},
      {"separators have no id", [&] { return menu->set_enabled("", false); }, ErrorKind::not_found},
      {"check a normal item", [&] { return menu->set_checked("show", true); }, ErrorKind::invalid},
  };
  // Taken before the failing calls, to show that none of them changed the menu on its way to the
  // error.
  const std::string before = native_tree(menu->native());
  for (const Case& c : cases) {
    auto result = c.call();
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().kind, c.kind) << c.what;
  }
  EXPECT_EQ(native_tree(menu->native()), before);
}

TEST_F(TrayMenu, ChoicesReportTheirIdAndCheckItemsFlip) {
  // Activating the widget emits the signal that a user's choice would. Position 1 is the check
  // item, which starts on and so flips to off.
  gtk_menu_item_activate(native_item(menu->native(), 0));
  gtk_menu_item_activate(native_item(menu->native(), 1));
  gtk_menu_item_activate(native_item(menu->native(), 4));
  EXPECT_EQ(recorder.activated, (std::vector<std::string>{"show", "pin", "quit"}));
  EXPECT_EQ(native_tree(menu->native()), "显示主窗口 Stay _on top=off --- More{About!} 退出");

  // Setting a check mark from code is no choice, though GTK reports it as an activation.
  recorder.activated.clear();
  ASSERT_TRUE(menu->set_checked("pin", true));
  EXPECT_TRUE(recorder.activated.empty());
  EXPECT_EQ(native_tree(menu->native()), "显示主窗口 Stay _on top=on --- More{About!} 退出");
}

TEST_F(TrayMenu, PopupNeedsAShownWindowOfThisBackend) {
  WindowOptions options;
  options.label = "main";
  options.visible = false;
  auto window = GtkWindowImpl::create(options, {});
  ASSERT_TRUE(window.has_value()) << window.error().message;

  // The window exists but has not been shown, so there is nothing on screen to place the menu
  // against.
  auto hidden = menu->popup(**window, {10, 10});
  ASSERT_FALSE(hidden.has_value());
  EXPECT_EQ(hidden.error().kind, ErrorKind::invalid);

  (*window)->show(false);
  ASSERT_TRUE(pump_until([&] { return (*window)->is_visible(); }));
  pump_for(0.2);
  ASSERT_TRUE(menu->popup(**window, {10, 10}));
  // Opening takes turns of the main loop, so it is waited for and not read straight after the
  // call.
  EXPECT_TRUE(pump_until([&] { return menu->is_open(); }, 5));
  // Closed first, because the window it was opened on is destroyed next.
  gtk_menu_popdown(menu->native());
  (*window)->destroy();
}

TEST_F(TrayMenu, FactoryMakesTheSameMenu) {
  auto made = velmo::platform::gtk::make_linux_menu(sample_items(), {});
  ASSERT_TRUE(made.has_value()) << made.error().message;
  // The factory returns the general menu type, and the cast shows which implementation lies behind
  // it.
  auto* native = dynamic_cast<GtkMenuImpl*>(made->get());
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native_tree(native->native()), native_tree(menu->native()));
  // Two live menus cannot share one place on the bus.
  EXPECT_NE(native->dbus_object_path(), menu->dbus_object_path());
}

}  // namespace
}  // namespace tray_test
