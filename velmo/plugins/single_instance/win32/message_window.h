#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "velmo/plugins/single_instance/protocol/instance_platform.h"

namespace velmo::plugins::single_instance::win32 {

// The first copy's hidden message window: a top-level window (so that FindWindowW finds it)
// with no size, owned by a thread of its own that takes in its messages. Each WM_COPYDATA goes
// to the delivery on that thread and is answered 1; a second copy's send returns only once the
// delivery has. Nothing here depends on the application's loop, which may take in other
// messages than a window's or none yet.
class MessageWindow {
 public:
  // Starts the thread and waits until the window exists or its creation has failed.
  static std::unique_ptr<MessageWindow> open(const std::wstring& window_class,
                                             const std::wstring& title, Delivery delivery);
  struct Key {
    explicit Key() = default;
  };
  explicit MessageWindow(Key) {}
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  // Destroys the window on its thread and joins it; the delivery goes with the window.
  ~MessageWindow();

  // Null when the window could not be made; then the system's error code says why.
  HWND window() const { return window_; }
  DWORD creation_error() const { return creation_error_; }

  // What the window keeps as its user data from WM_CREATE to WM_DESTROY.
  struct Record {
    Delivery delivery;
  };

 private:
  Record record_;
  HWND window_ = nullptr;
  DWORD creation_error_ = 0;
  DWORD thread_id_ = 0;
  std::thread thread_;
};

}  // namespace velmo::plugins::single_instance::win32
