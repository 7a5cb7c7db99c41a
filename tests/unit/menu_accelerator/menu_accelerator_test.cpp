// Accelerator texts as pages write them, read into GTK keys and dbusmenu shortcut parts.

#include "velmo/platform/gtk/menu_accelerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::platform::gtk {
namespace {

struct Row {
  std::string text;
  guint key;
  GdkModifierType modifiers;
  std::vector<std::string> parts;
};

TEST(MenuAcceleratorTest, ReadsModifiersAndKeys) {
  const auto control = GDK_CONTROL_MASK;
  const auto control_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const std::vector<Row> rows = {
      {"CmdOrCtrl+K", GDK_KEY_k, control, {"Control", "k"}},
      {"CmdOrCtrl+Shift+K", GDK_KEY_k, control_shift, {"Control", "Shift", "k"}},
      {"ctrl+shift+q", GDK_KEY_q, control_shift, {"Control", "Shift", "q"}},
      {"Alt+F4", GDK_KEY_F4, GDK_MOD1_MASK, {"Alt", "F4"}},
      {"CommandOrControl+Plus", GDK_KEY_plus, control, {"Control", "plus"}},
      {"Ctrl+Enter", GDK_KEY_Return, control, {"Control", "Return"}},
      {"Esc", GDK_KEY_Escape, GdkModifierType(0), {"Escape"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = parse_menu_accelerator(row.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->key, row.key);
    EXPECT_EQ(parsed->modifiers, row.modifiers);
    EXPECT_EQ(parsed->parts, row.parts);
  }
}

TEST(MenuAcceleratorTest, RefusesWhatNamesNoKey) {
  for (const char* text : {"", "Hyper+K", "CmdOrCtrl+", "CmdOrCtrl+NoSuchKey", "Ctrl+Shift"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_menu_accelerator(text).has_value());
  }
}

}  // namespace
}  // namespace velmo::platform::gtk
