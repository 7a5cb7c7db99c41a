#include "velmo/plugins/single_instance/linux/instance_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "temp_folder.h"

namespace velmo::plugins::single_instance::linux_impl {
namespace {

using testing_support::TempFolder;

TEST(SingleInstanceLock, SecondTakeFailsWhileHeldAndSucceedsAfterRelease) {
  TempFolder folder;
  const auto file = folder.path() / "com.example.app-sim";
  std::optional<InstanceLock> first = InstanceLock::try_take(file);
  ASSERT_EQ(first->state(), LockState::taken);
  // flock belongs to the open file, so a second open in this process competes like another copy.
  EXPECT_EQ(InstanceLock::try_take(file).state(), LockState::held_elsewhere);
  EXPECT_EQ(InstanceLock::try_take(file).state(), LockState::held_elsewhere);
  first.reset();
  EXPECT_EQ(InstanceLock::try_take(file).state(), LockState::taken);
}

TEST(SingleInstanceLock, UnusableLockFileIsNeitherTakenNorHeldElsewhere) {
  TempFolder folder;
  const auto missing_folder = folder.path() / "gone" / "app-sim";
  EXPECT_EQ(InstanceLock::try_take(missing_folder).state(), LockState::unavailable);
  // A link planted where the lock goes is not followed.
  const auto link = folder.path() / "app-sim";
  std::filesystem::create_symlink(folder.path() / "target", link);
  EXPECT_EQ(InstanceLock::try_take(link).state(), LockState::unavailable);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "target"));
}

}  // namespace
}  // namespace velmo::plugins::single_instance::linux_impl
