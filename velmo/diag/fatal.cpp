#include "velmo/diag/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace velmo {
namespace {

thread_local std::string thread_name;
std::atomic<bool> reported_once{false};

unsigned long long system_thread_id() {
#if defined(__linux__)
  return static_cast<unsigned long long>(::syscall(SYS_gettid));
#elif defined(_WIN32)
  return ::GetCurrentThreadId();
#else
  return 0;
#endif
}

bool backtrace_wanted() {
  const char* value = std::getenv("VELMO_BACKTRACE");
  return value != nullptr && std::string_view(value) != "0";
}

}  // namespace

void set_current_thread_name(std::string_view name) {
  thread_name.assign(name);
#if defined(__linux__)
  // The kernel keeps at most 15 bytes; our own name stays whole.
  std::string shortened(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), shortened.c_str());
#elif defined(_WIN32)
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) {
    std::wstring wide(name.begin(), name.end());  // thread names are ASCII
    set_description(::GetCurrentThread(), wide.c_str());
  }
#endif
}

std::string_view current_thread_name() noexcept {
  return thread_name.empty() ? std::string_view("<unnamed>") : std::string_view(thread_name);
}

void write_fatal_report(std::string_view message, std::source_location where) {
  std::string report;
  report.reserve(message.size() + 160);
  report += "fatal error in thread '";
  report += current_thread_name();
  report += "' (";
  report += std::to_string(system_thread_id());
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
#if defined(__linux__)
  if (with_trace) {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  }
#endif
}

void fatal(std::string_view message, std::source_location where) {
  write_fatal_report(message, where);
  throw FatalUnwind{};
}

}  // namespace velmo
