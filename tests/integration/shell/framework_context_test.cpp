#include "src/lib/startup/framework_context.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "config/app_context_builder.h"
#include "config/origin_patterns.h"

namespace orvanel {
namespace {

TEST(FrameworkContext, CarriesWhatTheFrameworkReadsOfTheCompiledInContext) {
  ::setenv("XDG_DATA_HOME", "/tmp/orvanel-test-data", 1);
  auto context = framework_context(config::build_app_context(config::AssetTable{}));

  EXPECT_EQ(context.identifier, "com.quillmere.crm");
  EXPECT_EQ(context.product_name, "Orvanel");
  EXPECT_EQ(context.package_name, "Orvanel");
  EXPECT_EQ(context.version, "1.0.0");
  EXPECT_EQ(context.publisher, std::nullopt);
  EXPECT_EQ(context.copyright_notice, std::nullopt);
  EXPECT_EQ(context.development_address, "http://localhost:5173/");
  EXPECT_EQ(context.front_end_address, config::crm_root_address());
  EXPECT_EQ(context.local_data_directory, "/tmp/orvanel-test-data/com.quillmere.crm");
  EXPECT_EQ(context.app_folders.data, "/tmp/orvanel-test-data/com.quillmere.crm");
  EXPECT_EQ(context.app_folders.log, "/tmp/orvanel-test-data/com.quillmere.crm/logs");
  EXPECT_EQ(context.page_scripts.size(), 3u);
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(
      context.default_window_icon->pixels.size(),
      std::size_t{context.default_window_icon->width} * context.default_window_icon->height * 4);
  ASSERT_NE(context.application, nullptr) << "the whole record travels along";

  ASSERT_EQ(context.windows.size(), 1u);
  const auto& main = context.windows[0];
  EXPECT_TRUE(main.create);
  ASSERT_TRUE(std::holds_alternative<velmo::AppAddress>(main.address));
  EXPECT_EQ(std::get<velmo::AppAddress>(main.address).path, "index.html");
  EXPECT_EQ(main.window.label, "main");
  EXPECT_EQ(main.window.title, "Orvanel");
  EXPECT_EQ(main.window.size, (velmo::platform::LogicalSize{850, 850}));
  EXPECT_EQ(main.window.min_size, (velmo::platform::LogicalSize{850, 640}));
  EXPECT_FALSE(main.window.max_size);
  EXPECT_FALSE(main.window.position);
  EXPECT_TRUE(main.window.center);
  EXPECT_TRUE(main.window.visible);
  EXPECT_TRUE(main.window.decorations);
  EXPECT_TRUE(main.window.resizable);
}

}  // namespace
}  // namespace orvanel
