#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>

#include "config/app_context_builder.h"
#include "config/app_folders.h"
#include "velmo/diag/fatal.h"
#include "velmo/js/scripts.h"

namespace orvanel::config {
namespace {

const std::string crm_root = "https://" ORVANEL_CRM_HOST "/";

// Built once: the record never changes, and each test reads a different part of it.
const AppContext& context() {
  static const AppContext built = build_app_context(AssetTable{});
  return built;
}

TEST(ConfigAppContext, ValuesTheRunningSystemReads) {
  const AppConfig& config = context().config;
  EXPECT_EQ(config.identifier, "com.quillmere.crm");
  EXPECT_EQ(config.product_name, "Orvanel");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_FALSE(config.schema_reference.has_value());
  EXPECT_FALSE(config.executable_name.has_value());

  ASSERT_TRUE(config.build.development_address.has_value());
  EXPECT_EQ(config.build.development_address->href(), "http://localhost:5173/");
  ASSERT_TRUE(config.build.front_end.has_value());
  const auto* front_end = std::get_if<velmo::url::Url>(&*config.build.front_end);
  ASSERT_NE(front_end, nullptr) << "the front end must be an address, not a folder";
  EXPECT_EQ(front_end->href(), crm_root);

  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_TRUE(config.app.global_page_api);
  EXPECT_FALSE(config.app.tray_icon_settings.has_value());
  EXPECT_FALSE(config.app.directory_overrides.has_value());
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(config.app.security.pattern));

  EXPECT_TRUE(config.plugins.empty());
  for (const char* plugin : {"notification", "autostart", "single-instance", ""}) {
    EXPECT_TRUE(config.plugins.settings_for(plugin).is_null()) << plugin;
  }
}

TEST(ConfigAppContext, AppFoldersFollowTheIdentifier) {
  const AppConfig& config = context().config;
  const velmo::AppFolders folders =
      app_folders(config.identifier, config.app.directory_overrides,
                  velmo::platform::SystemFolders{.data = "/home/u/.local/share",
                                                 .local_data = "/home/u/.local/share"});
  EXPECT_EQ(folders.local_data, std::filesystem::path("/home/u/.local/share/com.quillmere.crm"));
  EXPECT_EQ(folders.log, std::filesystem::path("/home/u/.local/share/com.quillmere.crm/logs"));
}

TEST(ConfigAppContext, OneMainWindow) {
  const auto& windows = context().config.app.windows;
  ASSERT_EQ(windows.size(), 1u);
  const WindowDefinition& main = windows.front();
  const WindowDefinition defaults;

  // The six values that differ from the framework's defaults.
  EXPECT_EQ(main.title, "Orvanel");
  EXPECT_EQ(main.width, 850);
  EXPECT_EQ(main.height, 850);
  EXPECT_EQ(main.minWidth, 850);
  EXPECT_EQ(main.minHeight, 640);
  EXPECT_TRUE(main.center);
  EXPECT_NE(defaults.title, main.title);
  EXPECT_EQ(defaults.width, 800);
  EXPECT_EQ(defaults.height, 600);
  EXPECT_FALSE(defaults.minWidth.has_value());
  EXPECT_FALSE(defaults.center);

  EXPECT_EQ(main.label, "main");
  const auto* path = std::get_if<AppPath>(&main.url);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->path, "index.html");
  // A few of the defaults it keeps.
  EXPECT_TRUE(main.create);
  EXPECT_TRUE(main.visible);
  EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable);
  EXPECT_TRUE(main.decorations && main.shadow && main.focus);
  EXPECT_FALSE(main.x || main.y || main.maxWidth || main.maxHeight);
  EXPECT_FALSE(main.dataDirectory.has_value());
  EXPECT_EQ(main.titleBarStyle, TitleBarStyle::standard);
  EXPECT_EQ(main.scrollBarStyle, ScrollBarStyle::default_style);
  EXPECT_TRUE(main.generalAutofillEnabled);
}

TEST(ConfigAppContext, PackageInfo) {
  const PackageInfo& package = context().package_info;
  EXPECT_EQ(package.name, "Orvanel");
  EXPECT_EQ(package.version, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(package.version.to_string(), "1.0.0");
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "SarnelleCRM Windows 桌面端");
  EXPECT_EQ(package.package_name, "qd-orvan-windows");
  EXPECT_EQ(package.package_name.size(), 16u);
}

TEST(ConfigAppContext, BundleValues) {
  const BundleSettings& bundle = context().config.bundle;
  EXPECT_FALSE(bundle.publisher.has_value());
  EXPECT_FALSE(bundle.copyright_notice.has_value());
  const auto* download = std::get_if<DownloadBootstrapper>(&bundle.windows.runtime_install);
  ASSERT_NE(download, nullptr);
  EXPECT_TRUE(download->silent);
  EXPECT_EQ(bundle.icon_files,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.ico"}));
  EXPECT_TRUE(bundle.enabled);
  EXPECT_TRUE(std::holds_alternative<AllFormats>(bundle.formats));
  EXPECT_TRUE(bundle.windows.allow_downgrade);
  EXPECT_EQ(bundle.linux.rpm.release, "1");
  EXPECT_EQ(bundle.macos.minimum_macos_version, "10.13");
  EXPECT_EQ(bundle.macos.disk_image.window_size, (PixelSize{660, 400}));
  EXPECT_EQ(bundle.ios.minimum_ios_version, "15.0");
  EXPECT_EQ(bundle.android.minimum_sdk_version, 24u);
}

TEST(ConfigAppContext, IconsAssetsAndScripts) {
  const AppContext& built = context();
  ASSERT_TRUE(built.default_window_icon.has_value());
  EXPECT_EQ(built.default_window_icon->width, 32u);
  EXPECT_EQ(built.default_window_icon->rgba.size(), 4096u);
  EXPECT_FALSE(built.app_icon.has_value());
  EXPECT_FALSE(built.tray_icon.has_value());

  EXPECT_TRUE(built.assets.entries().empty());
  EXPECT_FALSE(built.assets.lookup("index.html").has_value());

  ASSERT_TRUE(built.page_scripts.has_value());
  const auto scripts = built.page_scripts->in_order();
  EXPECT_EQ(scripts[0], velmo::js::page_api_bundle());
  EXPECT_EQ(scripts[1], velmo::js::autostart_api());
  EXPECT_EQ(scripts[2], velmo::js::notification_api());
  for (const std::string_view script : scripts) {
    EXPECT_EQ(script.find("Object.freeze(Object.prototype)"), std::string_view::npos);
  }
}

TEST(ConfigAppContext, AccessAuthority) {
  const velmo::ipc::AccessAuthority& authority = context().access_authority;
  EXPECT_EQ(context().permission_catalogue.size(), 12u);
  EXPECT_EQ(authority.allowed.size(), 112u);
  EXPECT_TRUE(authority.denied.empty());
  EXPECT_TRUE(authority.command_scopes.empty());
  EXPECT_TRUE(authority.global_scopes.empty());
  EXPECT_TRUE(authority.command_scope_cache.empty());
  EXPECT_TRUE(authority.global_scope_cache.empty());
  EXPECT_FALSE(authority.application_command);
}

TEST(ConfigAppContext, EntryFillsTheCallersRecord) {
  AppContext out;
  build_app_context_entry(out, AssetTable{});
  EXPECT_EQ(out.config.identifier, "com.quillmere.crm");
  EXPECT_EQ(out.config.app.windows.size(), 1u);
  EXPECT_TRUE(out.page_scripts.has_value());
}

TEST(ConfigAppContext, TheCallersAssetTableIsCopied) {
  const std::array<std::byte, 1> stored{std::byte{0}};
  const std::array<std::pair<std::string_view, std::span<const std::byte>>, 1> files{
      {{"index.html", stored}}};
  AssetTable table;
  table.files.entries = files;
  const AppContext built = build_app_context(table);
  table.files.entries = {};
  ASSERT_EQ(built.assets.entries().size(), 1u);
  EXPECT_EQ(built.assets.entries()[0].first, "index.html");
}

TEST(ConfigAppContext, AFailedParseIsFatalAndLeavesTheRecordUnwritten) {
  const CompiledInTexts good = compiled_in_texts();
  struct Case {
    const char* name;
    CompiledInTexts texts;
  };
  const Case cases[] = {
      {"version with two numbers", {"1.0", good.development_address, good.front_end_address}},
      {"version with a leading zero", {"01.0.0", good.development_address, good.front_end_address}},
      {"relative development address", {good.version, "localhost/", good.front_end_address}},
      {"front end with a bad port", {good.version, good.development_address, "https://h:99999/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppContext out;
    out.config.identifier = "untouched";
    testing::internal::CaptureStderr();
    EXPECT_THROW(out = build_app_context_from(AssetTable{}, c.texts), velmo::FatalUnwind);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("a compiled-in value failed to parse: "), std::string::npos) << report;
    EXPECT_EQ(out.config.identifier, "untouched");
    EXPECT_TRUE(out.config.app.windows.empty());
    EXPECT_FALSE(out.page_scripts.has_value());
  }
}

}  // namespace
}  // namespace orvanel::config
