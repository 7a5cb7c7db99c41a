// The core's accelerator record as GTK keys and dbusmenu shortcut parts.

#include "velmo/platform/gtk/menu_accelerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmo/core/accelerator.h"

namespace velmo::platform::gtk {
namespace {

struct Row {
  std::string text;
  guint key;
  GdkModifierType modifiers;
  std::vector<std::string> parts;
};

TEST(MenuAcceleratorTest, MapsModifiersAndKeys) {
  const auto control = GDK_CONTROL_MASK;
  const auto control_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const auto none = GdkModifierType(0);
  const std::vector<Row> rows = {
      {"CmdOrCtrl+K", GDK_KEY_k, control, {"Control", "k"}},
      {"CmdOrCtrl+Shift+K", GDK_KEY_k, control_shift, {"Control", "Shift", "k"}},
      {"shift+ctrl+q", GDK_KEY_q, control_shift, {"Control", "Shift", "q"}},
      {"Alt+F4", GDK_KEY_F4, GDK_MOD1_MASK, {"Alt", "F4"}},
      {"Super+F12", GDK_KEY_F12, GDK_SUPER_MASK, {"Super", "F12"}},
      {"CommandOrControl+Plus", GDK_KEY_plus, control, {"Control", "plus"}},
      {"Ctrl+/", GDK_KEY_slash, control, {"Control", "slash"}},
      {"Ctrl+Space", GDK_KEY_space, control, {"Control", "space"}},
      {"Ctrl+Enter", GDK_KEY_Return, control, {"Control", "Return"}},
      {"Esc", GDK_KEY_Escape, none, {"Escape"}},
      {"Backspace", GDK_KEY_BackSpace, none, {"BackSpace"}},
      {"Del", GDK_KEY_Delete, none, {"Delete"}},
      {"Insert", GDK_KEY_Insert, none, {"Insert"}},
      {"Tab", GDK_KEY_Tab, none, {"Tab"}},
      {"Home", GDK_KEY_Home, none, {"Home"}},
      {"End", GDK_KEY_End, none, {"End"}},
      {"PageUp", GDK_KEY_Page_Up, none, {"Page_Up"}},
      {"PageDown", GDK_KEY_Page_Down, none, {"Page_Down"}},
      {"Up", GDK_KEY_Up, none, {"Up"}},
      {"Down", GDK_KEY_Down, none, {"Down"}},
      {"Left", GDK_KEY_Left, none, {"Left"}},
      {"Right", GDK_KEY_Right, none, {"Right"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = parse_accelerator(row.text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const MenuAccelerator mapped = menu_accelerator(*parsed);
    EXPECT_EQ(mapped.key, row.key);
    EXPECT_EQ(mapped.modifiers, row.modifiers);
    EXPECT_EQ(mapped.parts, row.parts);
  }
}

}  // namespace
}  // namespace velmo::platform::gtk
