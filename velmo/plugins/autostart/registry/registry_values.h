#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/plugins/autostart/registry/registry.h"
#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart::registry {

inline constexpr std::u16string_view start_key =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view approval_key =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// What enable writes into the approval key: approved.
inline constexpr std::array<std::uint8_t, 12> approved_value = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// UTF-8 as UTF-16; a malformed sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view text);

// The start value's data: the quoted program path, one space, the arguments joined by single
// spaces, as UTF-16LE with its terminating NUL.
std::vector<std::uint8_t> start_value_data(const Entry& entry);

// Withheld only when the value has at least 8 bytes and one of its last 8 is not zero.
bool approval_withheld(std::span<const std::uint8_t> data);

// Whether a string value's data, trailing NULs dropped, is well-formed UTF-16LE (an odd byte
// count is not).
bool is_valid_utf16le(std::span<const std::uint8_t> data);

// The HRESULT a Win32 error is carried as: 0x80070000 + (error AND 0xFFFF).
std::int32_t hresult_from_win32(Win32Error error);

// What the page receives for `error`: the system's message, trailing white space removed, then
// " (os error <signed HRESULT>)".
ListError registry_error(Registry& registry, Win32Error error);

}  // namespace velmo::plugins::autostart::registry
