#include "velmo/platform/process_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform {

std::vector<std::string> process_arguments() {
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (split == nullptr) return {};
  struct Release {
    wchar_t** split;
    ~Release() { ::LocalFree(split); }
  } release{split};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  // An argument that is not valid UTF-16 stays visibly invalid: the shell refuses it.
  for (int i = 0; i < count; ++i) arguments.push_back(win32::utf8_keeping_unpaired(split[i]));
  return arguments;
}

}  // namespace velmo::platform
