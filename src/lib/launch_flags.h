#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvanel {

// How the autostart entry starts the program: in the tray, with the window "main" hidden.
inline constexpr std::string_view minimized_flag = "--minimized";

// Walks `arguments` in order and stops at the first that is "--minimized" byte for byte. Every
// argument it reaches must be UTF-8: one that is not is a fatal failure quoting it escaped.
// Arguments after the first match are never looked at.
bool wants_minimized_start(std::span<const std::string> arguments);

// `bytes` in double quotes, with quotes, backslashes, control and non-ASCII bytes escaped.
std::string quoted_escaped(std::string_view bytes);

}  // namespace orvanel
