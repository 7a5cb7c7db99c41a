#include "velmo/platform/graphics_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using velmo::platform::GraphicsFolders;
using velmo::platform::read_graphics_facts;

// A /dev/dri and a /sys/class/drm of our own, laid out as the kernel lays them out.
class GraphicsFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("velmo-graphics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev");
    fs::create_directories(root_ / "sys");
    folders_ = {root_ / "dev", root_ / "sys"};
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    unsetenv("GALLIUM_DRIVER");
  }
  void TearDown() override { fs::remove_all(root_); }

  void node(const std::string& name, const char* driver) {
    std::ofstream(root_ / "dev" / name).put('\0');
    if (driver == nullptr) return;
    const auto device = root_ / "sys" / name / "device";
    fs::create_directories(device);
    fs::create_directories(root_ / "drivers" / driver);
    fs::create_directory_symlink(root_ / "drivers" / driver, device / "driver");
  }

  fs::path root_;
  GraphicsFolders folders_;
};

TEST_F(GraphicsFolderFixture, ListsRenderNodesWithTheirDrivers) {
  node("card0", "i915");  // a display node, not a render node
  node("renderD129", "vgem");
  node("renderD128", "i915");
  node("renderD130", nullptr);  // no driver link to read
  const auto facts = read_graphics_facts(folders_);
  EXPECT_EQ(facts.render_node_drivers, (std::vector<std::string>{"", "i915", "vgem"}));
  EXPECT_FALSE(facts.libgl_always_software.has_value());
  EXPECT_FALSE(facts.gallium_driver.has_value());
}

TEST_F(GraphicsFolderFixture, NoFolderMeansNoRenderNode) {
  fs::remove_all(root_ / "dev");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  const auto facts = read_graphics_facts(folders_);
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  unsetenv("GALLIUM_DRIVER");
  EXPECT_TRUE(facts.render_node_drivers.empty());
  EXPECT_EQ(facts.libgl_always_software, "1");
  EXPECT_EQ(facts.gallium_driver, "llvmpipe");
}

}  // namespace
