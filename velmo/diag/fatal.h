#pragma once

#include <source_location>
#include <string_view>

namespace velmo {

// Thrown by `fatal` after the report is written. It unwinds to the thread's outermost frame:
// on the main thread `main` turns it into exit code 101; on a worker it is caught by the
// thread body and handed to whoever waits for that thread.
struct FatalUnwind {
  int exit_code = 101;
};

// The one fatal-report path. Writes to standard error, in one write:
//   fatal error in thread '<name>' (<system id>) at <file>:<line>:<column>:
//   <message>
// and, after the first report of the process only, one line telling how to get a stack trace.
// Then throws FatalUnwind. Safe to call from any thread.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Writes the report only; for callers that must end the process their own way.
void write_fatal_report(std::string_view message, std::source_location where);

// Names the calling thread for reports ("main" for the main thread) and, where the system
// allows, for the system too (truncated only there).
void set_current_thread_name(std::string_view name);
std::string_view current_thread_name() noexcept;

}  // namespace velmo
