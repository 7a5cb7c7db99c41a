#include "velmo/core/resource_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

TEST(ResourceTable, ReleasesOneByIdOnceAndTheRestNewestFirst) {
  std::vector<int> released;
  ResourceTable table;
  std::vector<ResourceId> ids;
  for (int i = 1; i <= 3; ++i) {
    ids.push_back(table.add(make_resource([&released, i] { released.push_back(i); })));
  }
  EXPECT_TRUE(table.release(ids[1]));
  EXPECT_FALSE(table.release(ids[1]));
  EXPECT_EQ(released, std::vector<int>{2});
  table.release_all();
  EXPECT_EQ(released, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(table.size(), 0u);
}

TEST(ResourceTable, AReleaseMayAddToTheTableWithoutDeadlock) {
  ResourceTable table;
  bool inner_released = false;
  table.add(make_resource([&] { table.add(make_resource([&] { inner_released = true; })); }));
  table.release_all();
  EXPECT_EQ(table.size(), 1u);
  table.release_all();
  EXPECT_TRUE(inner_released);
}

}  // namespace
}  // namespace velmo
