#include "velmo/plugins/single_instance/win32/message_window.h"

#include <future>

#include "velmo/plugins/single_instance/protocol/hand_off.h"

namespace velmo::plugins::single_instance::win32 {
namespace {

using Record = MessageWindow::Record;

Record* record_of(HWND window) {
  return reinterpret_cast<Record*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
      return 0;
    }
    case WM_COPYDATA: {
      Record* record = record_of(window);
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (record && record->delivery && data) {
        std::span<const std::uint8_t> bytes;
        if (data->lpData) bytes = {static_cast<const std::uint8_t*>(data->lpData), data->cbData};
        // Nothing another process sends may end this one: a failed delivery is still answered.
        try {
          (void)record->delivery(static_cast<std::uint64_t>(data->dwData), bytes);
        } catch (...) {
        }
      }
      return hand_off_answer;
    }
    // Any process may send it; closing would leave later copies nothing to find until exit.
    case WM_CLOSE: return 0;
    case WM_DESTROY: {
      if (Record* record = record_of(window)) record->delivery = nullptr;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    }
    default: return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

std::unique_ptr<MessageWindow> MessageWindow::open(const std::wstring& window_class,
                                                   const std::wstring& title, Delivery delivery) {
  auto opened = std::make_unique<MessageWindow>(Key());
  opened->record_.delivery = std::move(delivery);
  std::promise<void> ready;
  std::future<void> made = ready.get_future();
  MessageWindow* self = opened.get();
  self->thread_ = std::thread([self, window_class, title, ready = std::move(ready)]() mutable {
    // The thread's message queue exists before anyone may post to it.
    MSG message;
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    self->thread_id_ = ::GetCurrentThreadId();
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.style = 0;
    description.lpfnWndProc = window_procedure;
    description.hInstance = module;
    description.lpszClassName = window_class.c_str();
    // A second window of the same process finds the class already registered; that is fine.
    (void)::RegisterClassExW(&description);
    self->window_ =
        ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW,
                          window_class.c_str(), title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                          module, &self->record_);
    if (!self->window_) self->creation_error_ = ::GetLastError();
    // Visible in the system's sense, with no size.
    if (self->window_) ::SetWindowLongPtrW(self->window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    ready.set_value();
    if (!self->window_) return;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::DestroyWindow(self->window_);
  });
  made.wait();
  return opened;
}

MessageWindow::~MessageWindow() {
  if (window_) ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmo::plugins::single_instance::win32
