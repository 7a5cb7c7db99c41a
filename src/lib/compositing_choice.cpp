#include "src/lib/compositing_choice.h"

#include <ranges>

#include "src/lib/launch_flags.h"

namespace orvanel {
namespace {

std::optional<velmo::CompositingRequest> understood(std::string_view value, std::string_view where,
                                                    CompositingChoice& choice) {
  auto request = velmo::parse_compositing_request(value);
  if (request) return *request;
  choice.complaints.push_back(std::string(where) + " ignored (" + request.error().message +
                              "): " + quoted_escaped(value));
  return std::nullopt;
}

}  // namespace

CompositingChoice compositing_choice(std::span<const std::string> arguments,
                                     std::optional<std::string_view> variable) {
  CompositingChoice choice;
  for (const std::string& argument : arguments | std::views::reverse) {
    if (!argument.starts_with(compositing_switch)) continue;
    const std::string_view value = std::string_view(argument).substr(compositing_switch.size());
    if (auto request = understood(
            value, compositing_switch.substr(0, compositing_switch.size() - 1), choice)) {
      choice.request = *request;
      return choice;
    }
    break;
  }
  if (variable) {
    if (auto request = understood(*variable, compositing_variable, choice)) {
      choice.request = *request;
    }
  }
  return choice;
}

}  // namespace orvanel
