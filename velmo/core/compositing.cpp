/*
 * Decides whether web views use accelerated compositing, from a textual request and the graphics
 * facts of the machine. The parsed request goes to choose_compositing, which obeys an explicit on
 * or off without looking at the facts and consults renders_in_software only for automatic. The
 * outcome is a policy value; nothing here applies it.
 */
#include "velmo/core/compositing.h"

#include <algorithm>
#include <array>

namespace velmo {
namespace {

// Folds only A to Z, by adding 32 (`Y` is 89, `y` is 121), so the locale has no influence. Texts
// of different lengths are unequal.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// The GL library's reading of a boolean variable.
bool truthy(std::string_view value) {
  return value == "1" || equal_ignoring_case(value, "true") || equal_ignoring_case(value, "y") ||
         equal_ignoring_case(value, "yes");
}

// Render nodes that exist without rendering hardware: the GL library falls back to its software
// renderer on them.
constexpr std::array<std::string_view, 2> kVirtualDrivers = {"vgem", "vkms"};
constexpr std::array<std::string_view, 3> kSoftwareRenderers = {"llvmpipe", "softpipe", "swr"};

// An exact, case-sensitive match, unlike the one in truthy: `LLVMpipe` is not listed.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

}  // namespace

Result<CompositingRequest> parse_compositing_request(std::string_view text) {
  if (text == "auto") return CompositingRequest::automatic;
  if (text == "on") return CompositingRequest::on;
  if (text == "off") return CompositingRequest::off;
  return fail(ErrorKind::invalid, "compositing is on, off or auto");
}

bool renders_in_software(const platform::GraphicsFacts& facts) {
  // A variable that is set but not truthy, such as `0`, decides nothing, and the tests below still
  // run.
  if (facts.libgl_always_software && truthy(*facts.libgl_always_software)) return true;
  if (facts.gallium_driver && listed(kSoftwareRenderers, *facts.gallium_driver)) {
    return true;
  }
  // all_of is true for an empty list, which is how a machine without render nodes counts as
  // software. One driver outside the list is enough to make it false.
  return std::ranges::all_of(facts.render_node_drivers, [](const std::string& driver) {
    return listed(kVirtualDrivers, driver);
  });
}

platform::CompositingPolicy choose_compositing(
    CompositingRequest request, const std::optional<platform::GraphicsFacts>& facts) {
  switch (request) {
    case CompositingRequest::on: return platform::CompositingPolicy::always;
    case CompositingRequest::off: return platform::CompositingPolicy::never;
    case CompositingRequest::automatic: break;
  }
  // The presence test must come first, since the second operand dereferences the facts. Absent
  // facts give engine_default, not never.
  return facts && renders_in_software(*facts) ? platform::CompositingPolicy::never
                                              : platform::CompositingPolicy::engine_default;
}

}  // namespace velmo
