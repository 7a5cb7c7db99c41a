/*
 * Shared pieces of the tray tests: a fixture that skips without a display, a recorder for
 * callbacks, and a patterned image. The recorder stores raw events and turns them into short
 * strings such as "click/left/down", which tests compare as lists. Its callbacks point back at the
 * recorder, so it has to outlive the menu they are given to.
 */
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/e2e/gtk_backend/pump.h"
#include "velmo/platform/backend.h"

namespace tray_test {

using namespace velmo::platform;

using velmo::platform::gtk::testing::pump_for;
using velmo::platform::gtk::testing::pump_until;

// Every test here needs the display that the launcher provides.
class GtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtk_init_check reports a missing display, where gtk_init would end the whole program.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display to run GTK on";
  }
};

// A click as the tests compare them: what, which button, which way.
struct Click {
  TrayMouseEvent::Kind kind;
  MouseButton button;
  ButtonState state;
  friend bool operator==(const Click&, const Click&) = default;
};

inline std::string describe(const Click& click) {
  // Both tables are indexed by the enum's value, so they must follow the order of the enumerators,
  // with right before middle.
  const char* kinds[] = {"click", "double_click", "enter", "move", "leave"};
  const char* buttons[] = {"left", "right", "middle"};
  std::string out = kinds[static_cast<int>(click.kind)];
  out += std::string("/") + buttons[static_cast<int>(click.button)];
  // Only a click has a direction. Other kinds end after the button, as in "enter/left".
  if (click.kind == TrayMouseEvent::Kind::click) {
    out += click.state == ButtonState::down ? "/down" : "/up";
  }
  return out;
}

inline std::vector<std::string> describe(const std::vector<Click>& clicks) {
  std::vector<std::string> out;
  for (const Click& click : clicks) out.push_back(describe(click));
  return out;
}

// Records what a tray icon reports.
struct Recorder {
  std::vector<TrayMouseEvent> events;
  std::vector<std::string> activated;
  int host_restarts = 0;

  std::vector<std::string> clicks() const {
    std::vector<Click> out;
    for (const auto& event : events) {
      // Events other than clicks get a fixed state, so whatever theirs held does not reach the
      // comparison.
      out.push_back({event.kind, event.button,
                     event.kind == TrayMouseEvent::Kind::click ? event.state : ButtonState::up});
    }
    return describe(out);
  }

  MenuCallbacks menu_callbacks() {
    // Captures this recorder by address, so it must not be moved or copied in place of the
    // original while the callbacks are in use.
    return {.on_item_activated = [this](std::string id) { activated.push_back(std::move(id)); }};
  }
};

// A 32×32 image whose every pixel differs, so a swapped channel or row shows.
inline RgbaImage test_image(std::uint32_t width = 32, std::uint32_t height = 32) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The casts keep the low eight bits. At the default size nothing wraps, as 31 * 7 is 217,
      // but from x = 37 on it does: 259 becomes 3.
      image.pixels.push_back(static_cast<std::uint8_t>(x * 7));
      image.pixels.push_back(static_cast<std::uint8_t>(y * 5));
      image.pixels.push_back(static_cast<std::uint8_t>(x + y));
      image.pixels.push_back(static_cast<std::uint8_t>(255 - x));
    }
  }
  return image;
}

}  // namespace tray_test
