#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "velmo/core/compositing.h"

namespace {

using velmo::choose_compositing;
using velmo::CompositingRequest;
using velmo::platform::CompositingPolicy;
using velmo::platform::GraphicsFacts;

GraphicsFacts facts(std::vector<std::string> drivers,
                    std::optional<std::string> always_software = {},
                    std::optional<std::string> gallium = {}) {
  return GraphicsFacts{std::move(drivers), std::move(always_software), std::move(gallium)};
}

TEST(CompositingPolicy, AutomaticTurnsItOffWhereGlWouldRunOnTheCpu) {
  const struct {
    const char* what;
    GraphicsFacts facts;
    bool software;
  } cases[] = {
      {"no render node", facts({}), true},
      {"a GPU", facts({"i915"}), false},
      {"a GPU whose driver is not known", facts({""}), false},
      {"only a virtual node", facts({"vgem"}), true},
      {"a virtual node beside a GPU", facts({"amdgpu", "vgem"}), false},
      {"software forced with 1", facts({"i915"}, "1"), true},
      {"software forced with true", facts({"i915"}, "TRUE"), true},
      {"software forced with yes", facts({"i915"}, "yes"), true},
      {"software switch off", facts({"i915"}, "0"), false},
      {"software switch empty", facts({"i915"}, ""), false},
      {"llvmpipe named", facts({"i915"}, {}, "llvmpipe"), true},
      {"softpipe named", facts({"i915"}, {}, "softpipe"), true},
      {"a hardware gallium driver named", facts({"i915"}, {}, "iris"), false},
      {"a software renderer is case-sensitive", facts({"i915"}, {}, "LLVMPIPE"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(velmo::renders_in_software(c.facts), c.software);
    EXPECT_EQ(choose_compositing(CompositingRequest::automatic, c.facts),
              c.software ? CompositingPolicy::never : CompositingPolicy::engine_default);
    // The user's word beats the machine's either way.
    EXPECT_EQ(choose_compositing(CompositingRequest::on, c.facts), CompositingPolicy::always);
    EXPECT_EQ(choose_compositing(CompositingRequest::off, c.facts), CompositingPolicy::never);
  }
}

// A backend that cannot tell leaves the engine's choice; only a request overrides it.
TEST(CompositingPolicy, UnknownFactsKeepTheEnginesChoice) {
  EXPECT_EQ(choose_compositing(CompositingRequest::automatic, std::nullopt),
            CompositingPolicy::engine_default);
  EXPECT_EQ(choose_compositing(CompositingRequest::on, std::nullopt), CompositingPolicy::always);
  EXPECT_EQ(choose_compositing(CompositingRequest::off, std::nullopt), CompositingPolicy::never);
}

TEST(CompositingRequestText, TakesTheThreeWordsExactly) {
  EXPECT_EQ(velmo::parse_compositing_request("auto"), CompositingRequest::automatic);
  EXPECT_EQ(velmo::parse_compositing_request("on"), CompositingRequest::on);
  EXPECT_EQ(velmo::parse_compositing_request("off"), CompositingRequest::off);
  for (const char* text : {"", "ON", "Off", "on ", "1", "yes", "automatic", "o"}) {
    const auto parsed = velmo::parse_compositing_request(text);
    ASSERT_FALSE(parsed.has_value()) << '"' << text << '"';
    EXPECT_EQ(parsed.error().message, "compositing is on, off or auto");
  }
}

}  // namespace
