#include "velmo/diag/thread.h"

#include <memory>
#include <string>

#include "velmo/diag/fatal.h"
#include "velmo/platform/diag_system.h"

namespace velmo {
namespace {

struct StartRecord {
  std::string name;
  std::move_only_function<void()> body;
};

void thread_body(void* raw) noexcept {
  auto& start = *static_cast<StartRecord*>(raw);
  set_current_thread_name(start.name);
  start.body();
}

// The system's short name for the number, where it has one, and its text, e.g.
// "EAGAIN: ... (os error 11)".
std::string describe_error(int code) {
  std::string text(platform::system_error_name(code));
  if (!text.empty()) text += ": ";
  return text + os_error_text(code);
}

}  // namespace

Result<void> run_thread_and_wait(const ThreadSpec& spec, std::move_only_function<void()> body) {
  auto start = std::make_unique<StartRecord>(StartRecord{std::string(spec.name), std::move(body)});
  const platform::ThreadRun run =
      platform::run_system_thread(spec.stack_size, thread_body, start.get());
  if (run.start_error != 0) return fail(ErrorKind::system, describe_error(run.start_error));
  if (run.join_error != 0) fatal("failed to join on thread: " + describe_error(run.join_error));
  return {};
}

}  // namespace velmo
