#include <windows.h>

#include <optional>

#include "velmo/platform/win32/command_line.h"
#include "velmo/platform/win32/wide_text.h"
#include "velmo/plugins/single_instance/protocol/instance_platform.h"
#include "velmo/plugins/single_instance/win32/copy_data_sender.h"
#include "velmo/plugins/single_instance/win32/instance_mutex.h"
#include "velmo/plugins/single_instance/win32/message_window.h"

namespace velmo::plugins::single_instance {
namespace {

using platform::win32::utf8;
using platform::win32::wide;

class Win32InstancePlatform final : public InstancePlatform {
 public:
  explicit Win32InstancePlatform(const InstanceNames& names)
      : mutex_name_(wide(names.lock)),
        window_class_(wide(names.window_class)),
        title_(wide(names.window_title)) {}

  // The mutex first, on the thread that made it; then the window.
  ~Win32InstancePlatform() override {
    mutex_.reset();
    window_.reset();
  }

  bool another_copy_running() override {
    mutex_.emplace(mutex_name_);
    return mutex_->made_elsewhere();
  }

  Result<void> open_receiver(Delivery delivery) override {
    window_ = win32::MessageWindow::open(window_class_, title_, std::move(delivery));
    if (!window_->window()) {
      return fail(ErrorKind::system,
                  "cannot create the hidden message window: " +
                      os_error_text(static_cast<int>(window_->creation_error())));
    }
    return {};
  }

  std::unique_ptr<SenderPlatform> sender() override {
    return std::make_unique<win32::CopyDataSender>(window_class_, title_);
  }

  // Unpaired surrogates become U+FFFD; a directory that cannot be read is the empty text.
  std::string current_directory() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
      if (length == 0) return {};
      if (length < buffer.size()) return utf8(std::wstring_view(buffer.data(), length));
      buffer.resize(length);
    }
  }

  std::vector<std::string> arguments() override {
    std::vector<std::string> arguments;
    for (const std::wstring& word : platform::win32::command_line_words()) {
      arguments.push_back(utf8(word));
    }
    return arguments;
  }

 private:
  std::wstring mutex_name_;
  std::wstring window_class_;
  std::wstring title_;
  std::optional<win32::InstanceMutex> mutex_;
  std::unique_ptr<win32::MessageWindow> window_;
};

}  // namespace

// Windows keeps the mutex and the window in the session's own namespace: no folder is used.
std::unique_ptr<InstancePlatform> make_instance_platform(const InstanceNames& names,
                                                         const PlatformOptions&) {
  return std::make_unique<Win32InstancePlatform>(names);
}

}  // namespace velmo::plugins::single_instance
