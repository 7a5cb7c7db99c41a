#include "src/lib/startup/run.h"

#include <string>

#include "config/app_context_builder.h"
#include "src/lib/setup_shell.h"
#include "src/lib/startup/facilities.h"
#include "src/lib/startup/framework_context.h"
#include "src/lib/startup/platform_backend.h"
#include "src/lib/window_events.h"
#include "velmo/core/builder.h"
#include "velmo/core/startup_thread.h"
#include "velmo/diag/fatal.h"

namespace orvanel {
namespace {

config::AppContext build_context_on_startup_thread() {
  // Nothing is embedded for the page: it comes from the CRM site.
  return velmo::build_on_startup_thread<config::AppContext>([] {
    config::AppContext context;
    config::build_app_context_entry(context, config::AssetTable{});
    return context;
  });
}

}  // namespace

void program_entry() {
  run();
}

void run() {
  // The bridge key is drawn first, inside Builder::create.
  auto builder = velmo::Builder::create(make_platform_backend());
  if (!builder)
    velmo::fatal("cannot make the application builder: " + velmo::diagnostic_text(builder.error()));

  register_facilities(*builder);
  builder->setup(setup_shell);
  builder->on_window_event(on_window_event);

  config::AppContext context = build_context_on_startup_thread();

  auto app = std::move(*builder).build(framework_context(std::move(context)));
  if (!app)
    velmo::fatal(std::string(building_failure_text) + ": " + velmo::diagnostic_text(app.error()));

  velmo::run_app(std::move(*app));
}

}  // namespace orvanel
