#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "velmo/platform/backend.h"

namespace velmo {

// The answer channel of one close request: yes means prevent the close. Unbounded, so sending
// never blocks; the loop reads at most the first answer.
class CloseAnswerChannel {
 public:
  // Fatal when the loop has already let go of the receiving end.
  void send(bool prevent);
  // Receiver side: the first answer, if any, without waiting; closes the channel.
  std::optional<bool> take_first_and_close();

 private:
  std::mutex mutex_;
  std::deque<bool> answers_;
  bool receiver_gone_ = false;
};

namespace window_events {

struct CloseRequested {
  std::shared_ptr<CloseAnswerChannel> answer;
  void prevent_close() const { answer->send(true); }
};
struct Destroyed {};
struct Resized {
  platform::PhysicalSize inner;
};
struct Moved {
  platform::PhysicalPosition outer;
};
struct Focused {
  bool focused = false;
};
struct ScaleFactorChanged {
  double scale_factor = 1.0;
};
struct ThemeChanged {
  bool dark = false;
};

}  // namespace window_events

using WindowEvent =
    std::variant<window_events::CloseRequested, window_events::Destroyed, window_events::Resized,
                 window_events::Moved, window_events::Focused, window_events::ScaleFactorChanged,
                 window_events::ThemeChanged>;

namespace run_events {

struct ExitRequested {
  int exit_code = 0;
};
struct Exit {};
// A window event, passed on after the window-event hooks have seen it.
struct Window {
  std::string label;
  const WindowEvent* event = nullptr;
};
// A menu item was chosen, after the menu-event handlers have seen it.
struct MenuEvent {
  std::string item_id;
};
// A tray icon's mouse event, after its tray handler has seen it.
struct TrayIconEvent {
  platform::TrayMouseEvent event;
};

}  // namespace run_events

using RunEvent = std::variant<run_events::ExitRequested, run_events::Exit, run_events::Window,
                              run_events::MenuEvent, run_events::TrayIconEvent>;

}  // namespace velmo
