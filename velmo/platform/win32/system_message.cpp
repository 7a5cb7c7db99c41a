#include "velmo/platform/win32/system_message.h"

#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform::win32 {

std::expected<std::string, DWORD> system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0) return std::unexpected(::GetLastError());
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L'\t' || text.back() == L'\v' || text.back() == L'\f')) {
    text.remove_suffix(1);
  }
  std::string out = utf8(text);
  ::LocalFree(buffer);
  return out;
}

}  // namespace velmo::platform::win32
