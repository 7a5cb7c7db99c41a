#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>

namespace velmo {

// Broad class of an error, for callers that branch on it; the message carries the detail.
enum class ErrorKind {
  parse,        // a text that does not follow its grammar
  invalid,      // an argument or state the operation cannot accept
  not_found,    // a thing looked up that is not there
  unsupported,  // not offered on this platform
  system,       // the operating system refused
  io,           // reading or writing failed
  runtime,      // the event loop or a channel could not be reached
  menu,         // a menu operation failed
  tray,         // a tray icon operation failed
  plugin,       // a facility refused or failed
  setup,        // the set-up hook failed
};

std::string_view to_string(ErrorKind kind) noexcept;

// An error that callers handle. Made where it happens, so `where` points at the cause.
struct Error {
  ErrorKind kind = ErrorKind::runtime;
  std::string message;
  std::source_location where = std::source_location::current();

  static Error make(ErrorKind kind, std::string message,
                    std::source_location where = std::source_location::current()) {
    return Error{kind, std::move(message), where};
  }
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for `return fail(...)` in functions returning Result<T>.
inline std::unexpected<Error> fail(ErrorKind kind, std::string message,
                                   std::source_location where = std::source_location::current()) {
  return std::unexpected(Error{kind, std::move(message), where});
}

// The diagnostic form that follows ": " in a report, e.g.
//   plugin error: failed to initialise plugin `x`: ... (at src/lib/run.cpp:42)
std::string diagnostic_text(const Error& error);

// The system's text for errno `code` followed by " (os error <code>)", as pages see it.
std::string os_error_text(int code);

}  // namespace velmo
