#include "velmo/platform/win32/backend/win32_window.h"

#include <windows.h>

#include <cmath>

#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VelmoWindow";
constexpr UINT kDefaultDpi = 96;

template <typename Function>
Function find_function(const wchar_t* library, const char* name) {
  HMODULE module = ::GetModuleHandleW(library);
  if (module == nullptr) module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
             : nullptr;
}

// Windows 10 1607 and later; 96 DPI before, where the system scales the window itself.
UINT dpi_of_window(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn function = find_function<Fn>(L"user32.dll", "GetDpiForWindow");
  const UINT dpi = function ? function(window) : 0;
  return dpi ? dpi : kDefaultDpi;
}

// Windows 8.1 and later.
UINT dpi_of_monitor(HMONITOR monitor) {
  using Fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const Fn function = find_function<Fn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (function && SUCCEEDED(function(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x) return x;
  return kDefaultDpi;
}

int physical(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / kDefaultDpi));
}

// The frame size around a client area of the given logical size at `dpi`.
SIZE outer_for_client(LogicalSize client, DWORD style, DWORD extended, UINT dpi) {
  RECT rect{0, 0, physical(client.width, dpi), physical(client.height, dpi)};
  using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const Fn for_dpi = find_function<Fn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (!for_dpi || !for_dpi(&rect, style, FALSE, extended, dpi)) {
    ::AdjustWindowRectEx(&rect, style, FALSE, extended);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

bool register_class() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // The executable's own product icon, resource 32512, where it has one.
    window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(32512));
    window_class.lpszClassName = kClassName;
    return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// An icon from RGBA pixels: a 32-bit top-down DIB in BGRA order, its alpha the mask.
HICON icon_from(const RgbaImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    out[i] = image.pixels[i + 2];
    out[i + 1] = image.pixels[i + 1];
    out[i + 2] = image.pixels[i];
    out[i + 3] = image.pixels[i + 3];
  }
  HBITMAP mask =
      ::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(color);
  return icon;
}

}  // namespace

Win32Window::Win32Window(const WindowOptions& options, WindowCallbacks callbacks)
    : style_(options.decorations ? (WS_OVERLAPPEDWINDOW &
                                    ~(options.resizable ? 0 : (WS_THICKFRAME | WS_MAXIMIZEBOX)))
                                 : WS_POPUP),
      extended_style_(WS_EX_APPWINDOW),
      min_size_(options.min_size),
      max_size_(options.max_size),
      callbacks_(std::move(callbacks)) {}

Result<std::unique_ptr<Win32Window>> Win32Window::create(const WindowOptions& options,
                                                         WindowCallbacks callbacks) {
  if (!register_class()) {
    return fail(ErrorKind::system, "the window class was refused: " +
                                       os_error_text(static_cast<int>(::GetLastError())));
  }
  std::unique_ptr<Win32Window> made(new Win32Window(options, std::move(callbacks)));

  // Placed on the monitor it will appear on, at that monitor's DPI.
  const POINT anchor =
      options.position && !options.center
          ? POINT{static_cast<LONG>(options.position->x), static_cast<LONG>(options.position->y)}
          : POINT{0, 0};
  HMONITOR monitor = ::MonitorFromPoint(anchor, MONITOR_DEFAULTTOPRIMARY);
  const UINT dpi = dpi_of_monitor(monitor);
  const SIZE outer = outer_for_client(options.size, made->style_, made->extended_style_, dpi);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  MONITORINFO info{sizeof info};
  if (options.center && ::GetMonitorInfoW(monitor, &info)) {
    const RECT& work = info.rcWork;
    x = work.left + (work.right - work.left - outer.cx) / 2;
    y = work.top + (work.bottom - work.top - outer.cy) / 2;
  } else if (options.position) {
    x = physical(options.position->x, dpi);
    y = physical(options.position->y, dpi);
  }
  const std::wstring title = wide(options.title);
  HWND window =
      ::CreateWindowExW(made->extended_style_, kClassName, title.c_str(), made->style_, x, y,
                        outer.cx, outer.cy, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    return fail(ErrorKind::system, "the window \"" + options.label + "\" was refused: " +
                                       os_error_text(static_cast<int>(::GetLastError())));
  }
  made->window_ = window;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_procedure));
  if (options.icon) {
    made->icon_ = icon_from(*options.icon);
    if (made->icon_) {
      ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made->icon_));
      ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made->icon_));
    }
  }
  if (options.visible) made->show(false);
  return made;
}

Win32Window::~Win32Window() {
  destroy();
  if (icon_) ::DestroyIcon(icon_);
}

LRESULT CALLBACK Win32Window::window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  return self->handle_message(message, w, l);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The limits are of the client area, in logical pixels at the window's DPI.
      auto* limits = reinterpret_cast<MINMAXINFO*>(l);
      const UINT dpi = dpi_of_window(window_);
      if (min_size_) {
        const SIZE least = outer_for_client(*min_size_, style_, extended_style_, dpi);
        limits->ptMinTrackSize = {least.cx, least.cy};
      }
      if (max_size_) {
        const SIZE most = outer_for_client(*max_size_, style_, extended_style_, dpi);
        limits->ptMaxTrackSize = {most.cx, most.cy};
      }
      return 0;
    }
    case WM_CLOSE:
      // Either way the window stays: the core destroys it when nothing prevented the close.
      if (callbacks_.on_close_requested) (void)callbacks_.on_close_requested();
      return 0;
    case WM_SIZE:
      if (callbacks_.on_resized) callbacks_.on_resized(inner_size());
      break;
    case WM_MOVE:
      if (callbacks_.on_moved) {
        if (const auto outer = outer_position()) callbacks_.on_moved(*outer);
      }
      break;
    case WM_ACTIVATE:
      if (callbacks_.on_focus_changed) callbacks_.on_focus_changed(LOWORD(w) != WA_INACTIVE);
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      if (callbacks_.on_scale_factor_changed) {
        callbacks_.on_scale_factor_changed(static_cast<double>(HIWORD(w)) / kDefaultDpi);
      }
      return 0;
    }
    case WM_NCDESTROY: {
      HWND window = window_;
      window_ = nullptr;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      const LRESULT result = ::DefWindowProcW(window, message, w, l);
      if (callbacks_.on_destroyed) callbacks_.on_destroyed();
      return result;
    }
    default: break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void Win32Window::show(bool maximized) {
  if (window_) ::ShowWindow(window_, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
}

void Win32Window::hide() {
  if (window_) ::ShowWindow(window_, SW_HIDE);
}

bool Win32Window::is_visible() const {
  return window_ && ::IsWindowVisible(window_);
}

bool Win32Window::is_minimized() const {
  return window_ && ::IsIconic(window_);
}

bool Win32Window::is_maximized() const {
  return window_ && ::IsZoomed(window_);
}

void Win32Window::unminimize() {
  if (window_ && ::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
}

bool Win32Window::is_foreground() const {
  return window_ && ::GetForegroundWindow() == window_;
}

bool Win32Window::request_foreground() {
  if (!window_) return false;
  if (::SetForegroundWindow(window_)) return true;
  // The system lets a process take the foreground right after a key press of its own: one press
  // and release of the left Alt key, then the request once more, whose answer is not used.
  INPUT keys[2]{};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_LMENU;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
  ::SetForegroundWindow(window_);
  return false;
}

PhysicalSize Win32Window::inner_size() const {
  RECT rect{};
  if (!window_ || !::GetClientRect(window_, &rect)) return {};
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

double Win32Window::scale_factor() const {
  return window_ ? static_cast<double>(dpi_of_window(window_)) / kDefaultDpi : 1.0;
}

std::string Win32Window::title() const {
  if (!window_) return {};
  const int length = ::GetWindowTextLengthW(window_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return utf8(text);
}

void Win32Window::set_title(std::string_view title) {
  if (window_) ::SetWindowTextW(window_, wide(title).c_str());
}

PhysicalSize Win32Window::outer_size() const {
  RECT rect{};
  if (!window_ || !::GetWindowRect(window_, &rect)) return {};
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

std::optional<PhysicalPosition> Win32Window::inner_position() const {
  POINT origin{0, 0};
  if (!window_ || !::ClientToScreen(window_, &origin)) return std::nullopt;
  return PhysicalPosition{origin.x, origin.y};
}

std::optional<PhysicalPosition> Win32Window::outer_position() const {
  RECT rect{};
  if (!window_ || !::GetWindowRect(window_, &rect)) return std::nullopt;
  return PhysicalPosition{rect.left, rect.top};
}

Result<void> Win32Window::toggle_maximize() {
  if (window_) ::ShowWindow(window_, ::IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
  return {};
}

Result<void> Win32Window::minimize() {
  if (window_) ::ShowWindow(window_, SW_MINIMIZE);
  return {};
}

std::optional<MonitorInfo> Win32Window::current_monitor() const {
  if (!window_) return std::nullopt;
  HMONITOR monitor = ::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return std::nullopt;
  const RECT& all = info.rcMonitor;
  const RECT& work = info.rcWork;
  return MonitorInfo{
      .name = utf8(info.szDevice),
      .position = {all.left, all.top},
      .size = {static_cast<std::uint32_t>(all.right - all.left),
               static_cast<std::uint32_t>(all.bottom - all.top)},
      .work_area_position = {work.left, work.top},
      .work_area_size = {static_cast<std::uint32_t>(work.right - work.left),
                         static_cast<std::uint32_t>(work.bottom - work.top)},
      .scale_factor = static_cast<double>(dpi_of_monitor(monitor)) / kDefaultDpi,
      .primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
  };
}

void Win32Window::destroy() {
  if (window_) ::DestroyWindow(window_);
}

}  // namespace velmo::platform::win32
