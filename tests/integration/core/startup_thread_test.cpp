#include "velmo/core/startup_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace velmo {
namespace {

TEST(StartupThread, HandsBackTheBuiltValueByMove) {
  const std::thread::id caller = std::this_thread::get_id();
  int* built_at = nullptr;
  auto value = build_on_startup_thread<std::unique_ptr<int>>([&] {
    EXPECT_NE(std::this_thread::get_id(), caller);
    auto made = std::make_unique<int>(7);
    built_at = made.get();
    return made;
  });
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value.get(), built_at) << "moved, never copied";
  EXPECT_EQ(*value, 7);
}

TEST(StartupThread, RunsWithItsNameAndAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::string system_name;
  std::string own_name;
  build_on_startup_thread<int>([&] {
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
      ::pthread_attr_getstacksize(&attributes, &stack);
      ::pthread_attr_destroy(&attributes);
    }
    std::getline(std::ifstream("/proc/thread-self/comm"), system_name);
    own_name = current_thread_name();
    return 0;
  });
  EXPECT_GE(stack, startup_stack_size);
  EXPECT_EQ(own_name, "builds the generated app context");
  EXPECT_EQ(system_name, own_name.substr(0, 15)) << "the kernel keeps 15 bytes";
}

}  // namespace
}  // namespace velmo
