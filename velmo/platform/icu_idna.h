#pragma once

// The ICU functions that UTS #46 processing calls, as this system provides them: linked on Linux,
// the system's own icu.dll on Windows (Windows 10 1903 and later), found when first asked.

#include <unicode/uidna.h>

#include <string_view>

namespace velmo::platform {

struct IcuIdna {
  decltype(&::uidna_openUTS46) open_uts46;
  decltype(&::uidna_close) close;
  decltype(&::uidna_nameToASCII_UTF8) name_to_ascii_utf8;
  decltype(&::uidna_nameToUnicodeUTF8) name_to_unicode_utf8;
  decltype(&::u_errorName) error_name;
};

struct IcuIdnaLookup {
  const IcuIdna* functions = nullptr;  // null when this system has no ICU
  std::string_view missing_reason;     // why, when it has none
};

// The same answer for the life of the process; any thread.
IcuIdnaLookup icu_idna() noexcept;

}  // namespace velmo::platform
