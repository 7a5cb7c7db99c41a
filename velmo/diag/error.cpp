#include "velmo/diag/error.h"

#include <string>

#include "velmo/platform/diag_system.h"

namespace velmo {

std::string_view to_string(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::parse: return "parse error";
    case ErrorKind::invalid: return "invalid argument";
    case ErrorKind::not_found: return "not found";
    case ErrorKind::unsupported: return "unsupported";
    case ErrorKind::system: return "system error";
    case ErrorKind::io: return "io error";
    case ErrorKind::runtime: return "runtime error";
    case ErrorKind::menu: return "menu error";
    case ErrorKind::tray: return "tray icon error";
    case ErrorKind::plugin: return "plugin error";
    case ErrorKind::setup: return "setup error";
  }
  return "error";
}

std::string diagnostic_text(const Error& error) {
  // Some messages already open with their kind ("menu error: ..."), as the page or a set-up
  // failure must read them; the kind is not written twice.
  const std::string_view kind = to_string(error.kind);
  const std::string_view message = error.message;
  std::string text;
  if (!(message.starts_with(kind) && message.substr(kind.size()).starts_with(": "))) {
    text += kind;
    text += ": ";
  }
  text += message;
  text += " (at ";
  text += error.where.file_name();
  text += ':';
  text += std::to_string(error.where.line());
  text += ')';
  return text;
}

std::string os_error_text(int code) {
  std::string text = platform::system_error_text(code);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace velmo
