#include <gtest/gtest.h>

#include "velmo/core/context.h"

namespace velmo {
namespace {

TEST(BaseAddress, FollowsTheBuildKind) {
  Context context;
  context.development_address = "http://localhost:5173/";
  context.front_end_address = "https://crm.example.com/";
  EXPECT_EQ(base_address(context), "https://crm.example.com/");
  context.development_build = true;
  EXPECT_EQ(base_address(context), "http://localhost:5173/");
}

TEST(WindowAddress, ResolvesApplicationPathsAgainstTheBase) {
  struct Case {
    WindowAddress address;
    std::string base;
    std::string expected;
  };
  const Case cases[] = {
      {AppAddress{"index.html"}, "https://crm.example.com/", "https://crm.example.com/"},
      {AppAddress{"index.html"}, "http://localhost:5173/", "http://localhost:5173/"},
      {ExternalAddress{"https://other.example/x"}, "https://crm.example.com/",
       "https://other.example/x"},
      {AppAddress{"index.html"}, "https://crm.example.com/app/", "https://crm.example.com/app/"},
      {AppAddress{"/index.html"}, "https://crm.example.com/", "https://crm.example.com/index.html"},
      {AppAddress{"Index.html"}, "https://crm.example.com/", "https://crm.example.com/Index.html"},
      {AppAddress{"deals/list"}, "https://crm.example.com/app/",
       "https://crm.example.com/app/deals/list"},
      {AppAddress{"../up"}, "https://crm.example.com/app/", "https://crm.example.com/up"},
      {AppAddress{"?tab=1"}, "http://localhost:5173/", "http://localhost:5173/?tab=1"},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_window_address(c.address, c.base);
    ASSERT_TRUE(resolved) << c.expected << ": " << resolved.error().message;
    EXPECT_EQ(*resolved, c.expected);
  }
}

TEST(WindowAddress, RefusesWhatDoesNotParse) {
  EXPECT_FALSE(resolve_window_address(AppAddress{"x"}, "not a base"));
  EXPECT_FALSE(resolve_window_address(ExternalAddress{"no scheme"}, "https://crm.example.com/"));
  EXPECT_FALSE(resolve_window_address(AppAddress{"http://[::1"}, "https://crm.example.com/"));
}

}  // namespace
}  // namespace velmo
