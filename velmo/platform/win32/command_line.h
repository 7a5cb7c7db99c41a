#pragma once

#include <string>
#include <vector>

namespace velmo::platform::win32 {

// The process's command line split by the system's rules (CommandLineToArgvW), the program
// first; nothing when the system cannot split it.
std::vector<std::wstring> command_line_words();

}  // namespace velmo::platform::win32
