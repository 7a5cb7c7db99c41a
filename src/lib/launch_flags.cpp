#include "src/lib/launch_flags.h"

#include <cstdint>

#include "velmo/diag/fatal.h"
#include "velmo/text/utf8.h"

namespace orvanel {

bool wants_minimized_start(std::span<const std::string> arguments) {
  for (const auto& argument : arguments) {
    if (!velmo::text::is_valid_utf8(argument)) {
      velmo::fatal("a process argument is not valid UTF-8: " + quoted_escaped(argument));
    }
    if (argument == minimized_flag) return true;
  }
  return false;
}

std::string quoted_escaped(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace orvanel
