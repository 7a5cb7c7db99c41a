#include "velmo/diag/fatal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "velmo/platform/diag_system.h"

namespace velmo {
namespace {

// Trivially destructible: where threads' storage is emulated (mingw-w64), a thread's destructors
// run after that storage is freed.
constexpr std::size_t kThreadNameCapacity = 256;
thread_local char thread_name[kThreadNameCapacity];
thread_local std::size_t thread_name_length = 0;
std::atomic<bool> reported_once{false};

bool backtrace_wanted() {
  const char* value = std::getenv("VELMO_BACKTRACE");
  return value != nullptr && std::string_view(value) != "0";
}

}  // namespace

void set_current_thread_name(std::string_view name) {
  // Our own name stays whole up to 255 bytes; the system's may be shortened.
  thread_name_length = std::min(name.size(), kThreadNameCapacity - 1);
  std::copy_n(name.data(), thread_name_length, thread_name);
  platform::set_system_thread_name(name);
}

std::string_view current_thread_name() noexcept {
  return thread_name_length == 0 ? std::string_view("<unnamed>")
                                 : std::string_view(thread_name, thread_name_length);
}

void write_fatal_report(std::string_view message, std::source_location where) {
  std::string report;
  report.reserve(message.size() + 160);
  report += "fatal error in thread '";
  report += current_thread_name();
  report += "' (";
  report += std::to_string(platform::system_thread_id());
  report += ") at ";
  report += where.file_name();
  report += ':';
  report += std::to_string(where.line());
  report += ':';
  report += std::to_string(where.column());
  report += ":\n";
  report += message;
  report += '\n';
  const bool with_trace = backtrace_wanted();
  if (!with_trace && !reported_once.exchange(true)) {
    report += "note: run with VELMO_BACKTRACE=1 in the environment to print a stack trace\n";
  }
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  if (with_trace) platform::write_stack_trace();
}

void fatal(std::string_view message, std::source_location where) {
  write_fatal_report(message, where);
  throw FatalUnwind{};
}

}  // namespace velmo
