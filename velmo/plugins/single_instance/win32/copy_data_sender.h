#pragma once

#include <string>

#include "velmo/plugins/single_instance/protocol/sender.h"

namespace velmo::plugins::single_instance::win32 {

// The second copy's side: a search is FindWindowW by the window's class and title, and the
// hand-off one WM_COPYDATA sent with SendMessageTimeoutW. A window found is granted the
// foreground before anything is sent, so that the first copy may raise its own window.
//
// A window whose process the system shows to run in another session or as another user is
// passed over, and the search goes on past it: this copy's directory and arguments are handed
// only to a copy of its own user. Where the system will not say (the process cannot be opened
// or its token read), the window is taken.
class CopyDataSender final : public SenderPlatform {
 public:
  CopyDataSender(std::wstring window_class, std::wstring title)
      : window_class_(std::move(window_class)), title_(std::move(title)) {}

  std::unique_ptr<ReceiverLink> find_receiver() override;
  void wait(std::chrono::milliseconds interval) override;

 private:
  std::wstring window_class_;
  std::wstring title_;
};

}  // namespace velmo::plugins::single_instance::win32
