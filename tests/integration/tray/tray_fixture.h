#pragma once

// Applications on the headless backend with the shell's set-up, for the tray tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/lib/setup_shell.h"
#include "tests/integration/core/app_fixture.h"
#include "velmo/core/loop_task.h"
#include "velmo/diag/fatal.h"
#include "velmo/platform/headless/headless_loop.h"

namespace orvanel::testing {

inline velmo::platform::RgbaImage square_icon(std::uint32_t side, std::size_t bytes) {
  return {std::vector<std::uint8_t>(bytes, 0x7f), side, side};
}

inline velmo::Context shell_context(
    std::optional<velmo::platform::RgbaImage> icon = square_icon(32, 32 * 32 * 4)) {
  auto context = velmo::testing::main_window_context();
  context.default_window_icon = std::move(icon);
  return context;
}

inline const std::vector<std::string> no_flags{"/usr/bin/orvanel"};

// An application whose set-up hook is the shell's set-up with `arguments`, followed by `body`
// on the loop thread; `body` ends the run (see then_exit).
struct ShellRun {
  velmo::platform::headless::HeadlessBackend* backend = nullptr;
  std::unique_ptr<velmo::App> app;

  int run() { return app->run(); }
};

inline ShellRun shell_app(
    std::vector<std::string> arguments,
    std::function<void(velmo::App&, velmo::platform::headless::HeadlessBackend&)> body,
    velmo::Context context = shell_context()) {
  auto made = velmo::testing::make_builder();
  auto* backend = made.backend;
  made.builder.setup([=, arguments = std::move(arguments)](velmo::App& app) -> velmo::Result<void> {
    auto done = setup_shell_with_arguments(app, arguments);
    if (!done) return done;
    if (body) body(app, *backend);
    return {};
  });
  return {backend, velmo::testing::build(std::move(made.builder), std::move(context))};
}

// Runs `check` after everything already queued on the loop, then exits with `code`.
inline void then_exit(const velmo::AppHandle& app, std::function<void()> check, int code = 0) {
  (void)app.post([app, check = std::move(check), code] {
    if (check) check();
    app.exit(code);
  });
}

}  // namespace orvanel::testing
