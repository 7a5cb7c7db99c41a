// Accelerator texts as pages write them, read once into the record every backend maps.

#include "velmo/core/accelerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

using platform::Accelerator;
using Key = Accelerator::Key;

constexpr std::uint8_t ctrl = Accelerator::control;
constexpr std::uint8_t shift = Accelerator::shift;
constexpr std::uint8_t alt = Accelerator::alt;
constexpr std::uint8_t super = Accelerator::super;

TEST(Accelerator, ReadsModifiersAndKeys) {
  struct Row {
    std::string text;
    Accelerator expected;
  };
  const std::vector<Row> rows = {
      {"CmdOrCtrl+Q", {ctrl, Key::character, 'q'}},
      {"CommandOrControl+Shift+K", {ctrl | shift, Key::character, 'k'}},
      {"shift+ctrl+q", {ctrl | shift, Key::character, 'q'}},
      {"Ctrl+Ctrl+Q", {ctrl, Key::character, 'q'}},
      {"Cmd+Option+AltGr+Super+Meta+1", {ctrl | alt | super, Key::character, '1'}},
      {"Ctrl + Shift + Z", {ctrl | shift, Key::character, 'z'}},
      {"Ctrl+/", {ctrl, Key::character, '/'}},
      {"Ctrl+Plus", {ctrl, Key::character, '+'}},
      {"Ctrl+minus", {ctrl, Key::character, '-'}},
      {"Alt+Space", {alt, Key::character, ' '}},
      {"Alt+F4", {alt, Key::function, 4}},
      {"F24", {0, Key::function, 24}},
      {"Ctrl+Enter", {ctrl, Key::enter, 0}},
      {"Return", {0, Key::enter, 0}},
      {"Esc", {0, Key::escape, 0}},
      {"Shift+Tab", {shift, Key::tab, 0}},
      {"Ctrl+Backspace", {ctrl, Key::backspace, 0}},
      {"Del", {0, Key::delete_key, 0}},
      {"Insert", {0, Key::insert, 0}},
      {"Ctrl+Home", {ctrl, Key::home, 0}},
      {"End", {0, Key::end, 0}},
      {"PageUp", {0, Key::page_up, 0}},
      {"Ctrl+Page_Down", {ctrl, Key::page_down, 0}},
      {"Alt+Up", {alt, Key::up, 0}},
      {"ArrowDown", {0, Key::down, 0}},
      {"Alt+Left", {alt, Key::left, 0}},
      {"ArrowRight", {0, Key::right, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = parse_accelerator(row.text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(*parsed, row.expected);
  }
}

TEST(Accelerator, RefusesWithTheReason) {
  struct Row {
    std::string text;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"", "invalid accelerator ``: it is empty"},
      {"   ", "invalid accelerator `   `: it is empty"},
      {"CmdOrCtrl+", "invalid accelerator `CmdOrCtrl+`: it has an empty part"},
      {"+Q", "invalid accelerator `+Q`: it has an empty part"},
      {"Hyper+K", "invalid accelerator `Hyper+K`: `Hyper` is not a modifier"},
      {"Q+Ctrl", "invalid accelerator `Q+Ctrl`: `Q` is not a modifier"},
      {"Ctrl+Shift", "invalid accelerator `Ctrl+Shift`: `Shift` is not a key"},
      {"CmdOrCtrl+NoSuchKey",
       "invalid accelerator `CmdOrCtrl+NoSuchKey`: `NoSuchKey` is not a key"},
      {"F0", "invalid accelerator `F0`: `F0` is not a key"},
      {"F25", "invalid accelerator `F25`: `F25` is not a key"},
      {"F01", "invalid accelerator `F01`: `F01` is not a key"},
      {"Ctrl+\xC3\xA4", "invalid accelerator `Ctrl+\xC3\xA4`: `\xC3\xA4` is not a key"},
      {"Ctrl+\x01", "invalid accelerator `Ctrl+\x01`: `\x01` is not a key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = parse_accelerator(row.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, row.message);
    EXPECT_EQ(parsed.error().kind, ErrorKind::invalid);
  }
}

}  // namespace
}  // namespace velmo
