#include "src/lib/startup/framework_context.h"

#include <memory>

#include "config/app_folders.h"
#include "src/lib/startup/build_kind.h"

namespace orvanel {
namespace {

velmo::WindowAddress window_address(const config::WindowUrl& url) {
  if (const auto* path = std::get_if<config::AppPath>(&url)) return velmo::AppAddress{path->path};
  if (const auto* external = std::get_if<config::ExternalUrl>(&url)) {
    return velmo::ExternalAddress{external->url.href()};
  }
  return velmo::ExternalAddress{std::get<config::CustomProtocolUrl>(url).url.href()};
}

std::optional<velmo::platform::LogicalSize> size_limit(const std::optional<double>& width,
                                                       const std::optional<double>& height) {
  if (!width && !height) return std::nullopt;
  return velmo::platform::LogicalSize{width.value_or(0), height.value_or(0)};
}

velmo::WindowConfig window_config(const config::WindowDefinition& definition) {
  velmo::WindowConfig out;
  out.create = definition.create;
  out.address = window_address(definition.url);
  auto& window = out.window;
  window.label = definition.label;
  window.title = definition.title;
  window.size = {definition.width, definition.height};
  window.min_size = size_limit(definition.minWidth, definition.minHeight);
  window.max_size = size_limit(definition.maxWidth, definition.maxHeight);
  if (definition.x && definition.y) window.position = {{*definition.x, *definition.y}};
  window.center = definition.center;
  window.visible = definition.visible;
  window.decorations = definition.decorations;
  window.resizable = definition.resizable;
  out.maximizable = definition.maximizable;
  out.minimizable = definition.minimizable;
  out.closable = definition.closable;
  out.always_on_top = definition.alwaysOnTop;
  out.fullscreen = definition.fullscreen;
  out.focusable = definition.focusable;
  return out;
}

}  // namespace

velmo::Context framework_context(config::AppContext&& context) {
  auto owned = std::make_shared<config::AppContext>(std::move(context));
  const config::AppConfig& app_config = owned->config;

  velmo::Context out;
  out.identifier = app_config.identifier;
  out.product_name = app_config.product_name;
  out.package_name = owned->package_info.name;
  out.version = owned->package_info.version.to_string();
  out.publisher = app_config.bundle.publisher;
  out.copyright_notice = app_config.bundle.copyright_notice;
  for (const auto& definition : app_config.app.windows) {
    out.windows.push_back(window_config(definition));
  }
  if (owned->default_window_icon) {
    const auto& icon = *owned->default_window_icon;
    out.default_window_icon = velmo::platform::RgbaImage{icon.rgba, icon.width, icon.height};
  }
  if (owned->page_scripts) {
    for (std::string_view script : owned->page_scripts->in_order()) {
      if (!script.empty()) out.page_scripts.emplace_back(script);
    }
  }
  if (app_config.build.development_address) {
    out.development_address = app_config.build.development_address->href();
  }
  out.development_build = development_build;
  if (app_config.build.front_end) {
    if (const auto* url = std::get_if<velmo::url::Url>(&*app_config.build.front_end)) {
      out.front_end_address = url->href();
    }
  }
  const auto folders = config::app_folders(
      app_config.identifier, app_config.app.directory_overrides, velmo::platform::system_folders());
  if (folders.local_data) out.local_data_directory = *folders.local_data;
  out.app_folders = folders;
  out.application = std::move(owned);
  return out;
}

}  // namespace orvanel
