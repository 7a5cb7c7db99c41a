#include "velmo/ipc/type_state_store.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::ipc {
namespace {

struct Counted {
  explicit Counted(int* live) : live(live) { ++*live; }
  ~Counted() { --*live; }
  int* live;
};

TEST(TypeStateStore, OneValuePerTypeReleasedWithTheStore) {
  int live = 0;
  {
    TypeStateStore store;
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.find<int>(), nullptr);
    store.get_or_emplace<int>(5) += 1;
    EXPECT_EQ(store.get_or_emplace<int>(100), 6);  // made once; later arguments are unused
    store.get_or_emplace<std::string>("text");
    store.get_or_emplace<Counted>(&live);
    EXPECT_EQ(live, 1);
    ASSERT_NE(store.find<std::string>(), nullptr);
    EXPECT_EQ(*store.find<std::string>(), "text");

    TypeStateStore moved(std::move(store));
    EXPECT_EQ(live, 1);
    ASSERT_NE(moved.find<int>(), nullptr);
    EXPECT_EQ(*moved.find<int>(), 6);
  }
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace velmo::ipc
