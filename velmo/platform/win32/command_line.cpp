#include "velmo/platform/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

namespace velmo::platform::win32 {

std::vector<std::wstring> command_line_words() {
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (split == nullptr) return {};
  struct Release {
    wchar_t** split;
    ~Release() { ::LocalFree(split); }
  } release{split};
  return {split, split + count};
}

}  // namespace velmo::platform::win32
