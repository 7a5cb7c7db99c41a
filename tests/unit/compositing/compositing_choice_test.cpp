#include "src/lib/compositing_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using orvanel::compositing_choice;
using velmo::CompositingRequest;

TEST(CompositingChoice, SwitchBeatsVariableAndBadValuesFallThrough) {
  using Args = std::vector<std::string>;
  const struct {
    const char* what;
    Args arguments;
    std::optional<std::string_view> variable;
    CompositingRequest expected;
    std::vector<std::string> complaints;
  } cases[] = {
      {"nothing set", {}, std::nullopt, CompositingRequest::automatic, {}},
      {"variable only", {}, "off", CompositingRequest::off, {}},
      {"switch only", {"--compositing=on"}, std::nullopt, CompositingRequest::on, {}},
      {"switch beats variable", {"--compositing=on"}, "off", CompositingRequest::on, {}},
      {"switch auto beats variable",
       {"--compositing=auto"},
       "off",
       CompositingRequest::automatic,
       {}},
      {"last switch counts",
       {"--compositing=off", "--minimized", "--compositing=on"},
       std::nullopt,
       CompositingRequest::on,
       {}},
      {"other arguments ignored",
       {"--minimized", "--compositing", "on", "compositing=off"},
       "on",
       CompositingRequest::on,
       {}},
      {"bad switch falls back to the variable",
       {"--compositing=fast"},
       "off",
       CompositingRequest::off,
       {"--compositing ignored (compositing is on, off or auto): \"fast\""}},
      {"bad switch and no variable",
       {"--compositing="},
       std::nullopt,
       CompositingRequest::automatic,
       {"--compositing ignored (compositing is on, off or auto): \"\""}},
      {"bad variable",
       {},
       "OFF",
       CompositingRequest::automatic,
       {"ORVANEL_COMPOSITING ignored (compositing is on, off or auto): \"OFF\""}},
      {"both bad, control bytes escaped",
       {"--compositing=\x1b[2J"},
       "x\n",
       CompositingRequest::automatic,
       {"--compositing ignored (compositing is on, off or auto): \"\\x1b[2J\"",
        "ORVANEL_COMPOSITING ignored (compositing is on, off or auto): \"x\\n\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto choice = compositing_choice(c.arguments, c.variable);
    EXPECT_EQ(choice.request, c.expected);
    EXPECT_EQ(choice.complaints, c.complaints);
  }
}

}  // namespace
