#pragma once

#include <optional>
#include <string>

#include "config/app_settings.h"
#include "config/build_settings.h"
#include "config/bundle_settings.h"
#include "config/plugin_settings.h"

namespace orvanel::config {

// The application's compiled-in configuration; read-only once built.
struct AppConfig {
  std::optional<std::string> schema_reference;
  std::optional<std::string> product_name;
  std::optional<std::string> executable_name;
  std::optional<std::string> version;
  std::string identifier;
  AppSettings app;
  BuildSettings build;
  BundleSettings bundle;
  PluginSettings plugins;
};

}  // namespace orvanel::config
