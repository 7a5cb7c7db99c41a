#pragma once

// Accelerators as pages write them ("CmdOrCtrl+Shift+Q") in the forms GTK and dbusmenu take.

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform::gtk {

struct MenuAccelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
  // dbusmenu's "shortcut" parts, modifiers first: {"Control", "Shift", "q"}.
  std::vector<std::string> parts;
};

namespace detail {

inline std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The GTK modifier name of a page's modifier; empty for none.
inline std::string_view modifier_name(std::string_view part) {
  const std::string name = lower(part);
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "cmdorcontrol" ||
      name == "commandorcontrol" || name == "cmd" || name == "command") {
    return "Control";
  }
  if (name == "shift") return "Shift";
  if (name == "alt" || name == "option" || name == "altgr") return "Alt";
  if (name == "super" || name == "meta") return "Super";
  return {};
}

inline std::string key_name(std::string_view part) {
  if (part.size() == 1) return lower(part);
  const std::string name = lower(part);
  if (name == "enter") return "Return";
  if (name == "esc") return "Escape";
  if (name == "space") return "space";
  if (name == "plus") return "plus";
  if (name == "minus") return "minus";
  if (name == "del") return "Delete";
  return std::string(part);
}

}  // namespace detail

// Nothing when GTK knows no such key. Header-only: every target compiling the menus gets it.
inline std::optional<MenuAccelerator> parse_menu_accelerator(std::string_view text) {
  MenuAccelerator out;
  std::string gtk_form;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t plus = text.find('+', start);
    const std::string_view part =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    if (plus == std::string_view::npos) {
      const std::string key = detail::key_name(part);
      gtk_form += key;
      out.parts.push_back(key);
      break;
    }
    const std::string_view modifier = detail::modifier_name(part);
    if (modifier.empty()) return std::nullopt;
    gtk_form += "<" + std::string(modifier) + ">";
    out.parts.emplace_back(modifier);
    start = plus + 1;
  }
  gtk_accelerator_parse(gtk_form.c_str(), &out.key, &out.modifiers);
  if (out.key == 0) return std::nullopt;
  return out;
}

}  // namespace velmo::platform::gtk
