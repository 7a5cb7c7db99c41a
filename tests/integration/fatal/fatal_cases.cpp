// A small program on the framework whose start-up fails in the way its argument names; the
// driver checks its exit code and what it wrote to standard error.

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "velmo/core/builder.h"
#include "velmo/core/startup_thread.h"
#include "velmo/diag/fatal.h"
#include "velmo/platform/headless/headless_backend.h"

namespace {

int context_builds() {
  // Exits with 0 only if the lambda's value comes back unchanged to the calling thread.
  const int value = velmo::build_on_startup_thread<int>([] { return 42; });
  return value == 42 ? 0 : 1;
}

int context_fails() {
  // The 0 below is reached only if the helper returns normally in spite of the failure.
  velmo::build_on_startup_thread<int>([]() -> int { velmo::fatal("the context builder gave up"); });
  return 0;
}

// Leaves too little address space for an 8 MiB stack.
int thread_refused() {
  // The limit must be relative to what the process has already mapped, so the current size is read
  // first.
  std::ifstream status("/proc/self/status");
  std::string line;
  long long size_kb = 0;
  while (std::getline(status, line)) {
    // Seven characters skip "VmSize:". stoll then passes over the blanks and stops before the
    // unit.
    if (line.rfind("VmSize:", 0) == 0) size_kb = std::stoll(line.substr(7));
  }
  // Adds 2048 kB, or 2 MiB, of room and converts to bytes: a size of 10000 kB gives 12048 * 1024 =
  // 12337152.
  const rlim_t limit = static_cast<rlim_t>(size_kb + 2048) * 1024;
  const rlimit rl{limit, limit};
  // Code 2 means that the case could not be arranged, here and in the set-up case.
  if (::setrlimit(RLIMIT_AS, &rl) != 0) return 2;
  velmo::build_on_startup_thread<int>([] { return 0; });
  return 0;
}

int setup_fails() {
  auto builder = velmo::Builder::create(velmo::platform::headless::make_headless_backend());
  if (!builder) return 2;
  builder->setup([](velmo::App&) -> velmo::Result<void> {
    return velmo::fail(velmo::ErrorKind::setup, "the tray refused the icon");
  });
  velmo::Context context;
  auto app = std::move(*builder).build(std::move(context));
  if (!app) return 2;
  return (*app)->run();
}

int out_of_memory() {
  // Asks for 2^62 bytes, or 4 EiB, which no present machine can map.
  void* memory = ::operator new (std::size_t{1} << 62);
  std::printf("%p\n", memory);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  velmo::set_current_thread_name("main");
  // Without an argument the name is empty, matches no case and ends in code 2.
  const std::string_view which = argc > 1 ? argv[1] : "";
  try {
    if (which == "context-builds") return context_builds();
    if (which == "context-fails") return context_fails();
    if (which == "thread-refused") return thread_refused();
    if (which == "setup-fails") return setup_fails();
    if (which == "out-of-memory") return out_of_memory();
  } catch (const velmo::FatalUnwind& unwind) {
    // The exception carries the exit code, so main returns it after the stack has been unwound.
    return unwind.exit_code;
  }
  std::fprintf(stderr, "unknown case '%.*s'\n", static_cast<int>(which.size()), which.data());
  return 2;
}
