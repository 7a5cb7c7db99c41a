#pragma once

// UTF-8 and the system's UTF-16, for the Windows calls.

#include <string>
#include <string_view>

namespace velmo::platform::win32 {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring wide(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string utf8(std::wstring_view text);
// An unpaired surrogate keeps its three-byte form, which no UTF-8 reader accepts, so the text's
// user can tell that it was not valid UTF-16 instead of reading a replaced character.
std::string utf8_keeping_unpaired(std::wstring_view text);

}  // namespace velmo::platform::win32
