#pragma once

#include <windows.h>

#include <expected>
#include <string>

namespace velmo::platform::win32 {

// The system message table's text for `code` (FormatMessageW, default language, inserts ignored)
// as UTF-8 with its trailing white space removed; or the code of FormatMessageW's own failure.
std::expected<std::string, DWORD> system_message(DWORD code);

}  // namespace velmo::platform::win32
