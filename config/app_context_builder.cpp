#include "config/app_context_builder.h"

#include <source_location>
#include <string>
#include <utility>

#include "config/bundle_settings.h"
#include "config/default_window_icon.h"
#include "config/grant_table.h"
#include "config/origin_patterns.h"
#include "config/permission_catalogue.h"
#include "config/semantic_version.h"
#include "config/window_definition.h"
#include "velmo/diag/fatal.h"
#include "velmo/url/url.h"

namespace orvanel::config {
namespace {

const std::string& error_text(const velmo::Error& error) {
  return error.message;
}
const std::string& error_text(const velmo::url::UrlError& error) {
  return error.message;
}

// A compiled-in value that does not parse is a defect of the build itself: stop.
template <class T, class E>
T parsed(std::expected<T, E> result, std::source_location where = std::source_location::current()) {
  if (!result) {
    velmo::fatal("a compiled-in value failed to parse: " + error_text(result.error()), where);
  }
  return std::move(*result);
}

}  // namespace

CompiledInTexts compiled_in_texts() noexcept {
  return CompiledInTexts{version_text, development_address, crm_root_address()};
}

AppContext build_app_context(const AssetTable& assets) {
  return build_app_context_from(assets, compiled_in_texts());
}

void build_app_context_entry(AppContext& out, const AssetTable& assets) {
  out = build_app_context(assets);
}

// Everything is built into locals and moved into the record at the end, so a fatal stop
// anywhere leaves the caller's record as it was.
AppContext build_app_context_from(const AssetTable& asset_table, const CompiledInTexts& texts) {
  std::string name(product_name);
  std::string version(texts.version);
  std::string identifier(app_identifier);

  WindowDefinition window = main_window_definition(std::string(product_name));

  velmo::url::Url development = parsed(velmo::url::Url::parse(texts.development_address));
  velmo::url::Url front_end = parsed(velmo::url::Url::parse(texts.front_end_address));

  BundleSettings bundle = program_bundle_settings();

  AppConfig config;
  config.product_name = std::move(name);
  config.version = std::move(version);
  config.identifier = std::move(identifier);
  config.app.windows.push_back(std::move(window));
  config.app.global_page_api = true;
  config.build.development_address = std::move(development);
  config.build.front_end = FrontEndLocation(std::move(front_end));
  config.bundle = std::move(bundle);

  AssetSet assets(asset_table);

  std::optional<IconImage> icon = load_default_window_icon();

  PackageInfo package;
  package.name = std::string(product_name);
  package.version = parsed(SemanticVersion::parse(texts.version));
  package.authors = package_authors;
  package.description = package_description;
  package.package_name = package_name;

  velmo::ipc::AccessAuthority authority;
  authority.allowed = parsed(build_allowed_table());
  authority.application_command = false;

  AppContext context;
  context.config = std::move(config);
  context.assets = std::move(assets);
  context.default_window_icon = std::move(icon);
  context.package_info = std::move(package);
  context.permission_catalogue = build_permission_catalogue();
  context.access_authority = std::move(authority);
  context.page_scripts = compiled_in_page_scripts();
  return context;
}

}  // namespace orvanel::config
