#pragma once

// Builds applications on the headless backend for tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "velmo/core/builder.h"
#include "velmo/platform/headless/headless_backend.h"

namespace velmo::testing {

inline WindowConfig window_config(std::string label, bool create = true) {
  WindowConfig config;
  config.create = create;
  config.window.label = std::move(label);
  config.window.title = "Orvanel";
  config.window.size = {850, 850};
  config.window.min_size = platform::LogicalSize{850, 640};
  config.window.center = true;
  return config;
}

inline Context context_with(std::vector<WindowConfig> windows) {
  Context context;
  context.identifier = "com.example.test";
  context.product_name = "Test";
  context.windows = std::move(windows);
  context.development_address = "http://localhost:5173/";
  context.front_end_address = "https://crm.example.com/";
  context.local_data_directory = "/nonexistent/local-data";
  return context;
}

inline Context main_window_context() {
  return context_with({window_config("main")});
}

// A builder on a fresh headless backend; `backend` stays valid as long as the App.
struct TestBuilder {
  platform::headless::HeadlessBackend* backend = nullptr;
  Builder builder;
};

inline TestBuilder make_builder() {
  auto backend = platform::headless::make_headless_backend();
  auto* raw = backend.get();
  auto builder = Builder::create(std::move(backend));
  if (!builder) throw std::runtime_error(builder.error().message);
  return {raw, std::move(*builder)};
}

inline std::unique_ptr<App> build(Builder&& builder, Context context = main_window_context()) {
  auto app = std::move(builder).build(std::move(context));
  if (!app) throw std::runtime_error(app.error().message);
  return std::move(*app);
}

}  // namespace velmo::testing
