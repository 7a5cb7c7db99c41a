/*
 * Hands out one constant table of the linked ICU functions, so the lookup cannot fail and
 * missing_reason stays empty.
 */
#include "velmo/platform/icu_idna.h"

namespace velmo::platform {

IcuIdnaLookup icu_idna() noexcept {
  static constexpr IcuIdna linked{
      .open_uts46 = &::uidna_openUTS46,
      .close = &::uidna_close,
      .name_to_ascii_utf8 = &::uidna_nameToASCII_UTF8,
      .name_to_unicode_utf8 = &::uidna_nameToUnicodeUTF8,
      .error_name = &::u_errorName,
  };
  return {.functions = &linked};
}

}  // namespace velmo::platform
