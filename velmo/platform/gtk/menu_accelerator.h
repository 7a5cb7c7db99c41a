#pragma once

// The core's accelerator record in the forms GTK and dbusmenu take.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "velmo/platform/backend.h"

namespace velmo::platform::gtk {

struct MenuAccelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
  // dbusmenu's "shortcut" parts, modifiers first: {"Control", "Shift", "q"}.
  std::vector<std::string> parts;
};

// Header-only: every target compiling the menus gets it.
inline MenuAccelerator menu_accelerator(const Accelerator& accelerator) {
  using Key = Accelerator::Key;
  MenuAccelerator out;
  struct Modifier {
    std::uint8_t bit;
    GdkModifierType mask;
    const char* name;
  };
  static constexpr Modifier modifiers[] = {
      {Accelerator::control, GDK_CONTROL_MASK, "Control"},
      {Accelerator::shift, GDK_SHIFT_MASK, "Shift"},
      {Accelerator::alt, GDK_MOD1_MASK, "Alt"},
      {Accelerator::super, GDK_SUPER_MASK, "Super"},
  };
  for (const Modifier& modifier : modifiers) {
    if ((accelerator.modifiers & modifier.bit) == 0) continue;
    out.modifiers = GdkModifierType(out.modifiers | modifier.mask);
    out.parts.emplace_back(modifier.name);
  }
  switch (accelerator.key) {
    case Key::character: out.key = gdk_unicode_to_keyval(accelerator.code); break;
    case Key::function: out.key = GDK_KEY_F1 + accelerator.code - 1; break;
    case Key::enter: out.key = GDK_KEY_Return; break;
    case Key::escape: out.key = GDK_KEY_Escape; break;
    case Key::tab: out.key = GDK_KEY_Tab; break;
    case Key::backspace: out.key = GDK_KEY_BackSpace; break;
    case Key::delete_key: out.key = GDK_KEY_Delete; break;
    case Key::insert: out.key = GDK_KEY_Insert; break;
    case Key::home: out.key = GDK_KEY_Home; break;
    case Key::end: out.key = GDK_KEY_End; break;
    case Key::page_up: out.key = GDK_KEY_Page_Up; break;
    case Key::page_down: out.key = GDK_KEY_Page_Down; break;
    case Key::up: out.key = GDK_KEY_Up; break;
    case Key::down: out.key = GDK_KEY_Down; break;
    case Key::left: out.key = GDK_KEY_Left; break;
    case Key::right: out.key = GDK_KEY_Right; break;
  }
  const char* name = gdk_keyval_name(out.key);
  out.parts.emplace_back(name != nullptr ? name : "");
  return out;
}

}  // namespace velmo::platform::gtk
