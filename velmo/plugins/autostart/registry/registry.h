#pragma once

// The part of the Windows registry the start-up lists need, as an interface of our own: the
// Windows backend supplies the system calls, the tests an in-memory registry.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::plugins::autostart::registry {

// A Win32 error code, as the registry calls return it.
using Win32Error = std::uint32_t;
inline constexpr Win32Error error_file_not_found = 2;
inline constexpr Win32Error error_access_denied = 5;
inline constexpr Win32Error error_invalid_data = 13;
inline constexpr Win32Error error_no_unicode_translation = 1113;

enum class Hive { local_machine, current_user };

using AccessMask = std::uint32_t;
inline constexpr AccessMask key_set_value = 0x0002;
inline constexpr AccessMask key_create_sub_key = 0x0004;
inline constexpr AccessMask key_read = 0x20019;
inline constexpr AccessMask key_write = 0x20006;

enum class ValueType : std::uint32_t {
  none = 0,
  sz = 1,
  expand_sz = 2,
  binary = 3,
  dword = 4,
  multi_sz = 7,
  qword = 11,
};

struct Value {
  ValueType type = ValueType::none;
  std::vector<std::uint8_t> data;
};

// An open key; destroying it closes it.
class Key {
 public:
  virtual ~Key() = default;
  // RegSetValueExW. `name` is passed NUL-terminated.
  virtual Win32Error set_value(const std::u16string& name, ValueType type,
                               std::span<const std::uint8_t> data) = 0;
  // RegQueryValueExW, the size first, then the data.
  virtual std::expected<Value, Win32Error> query_value(const std::u16string& name) = 0;
  // RegDeleteValueW.
  virtual Win32Error delete_value(const std::u16string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // RegCreateKeyExW, non-volatile: opens `path` under `hive`, creating what is missing.
  virtual std::expected<std::unique_ptr<Key>, Win32Error> create_key(Hive hive,
                                                                     const std::u16string& path,
                                                                     AccessMask access) = 0;
  // RegOpenKeyExW: opens an existing key.
  virtual std::expected<std::unique_ptr<Key>, Win32Error> open_key(Hive hive,
                                                                   const std::u16string& path,
                                                                   AccessMask access) = 0;
  // FormatMessageW from the system table, default language, inserts ignored: the message for
  // `number` as UTF-8, or the code of FormatMessageW's own failure.
  virtual std::expected<std::string, Win32Error> system_message(std::int32_t number) = 0;
};

}  // namespace velmo::plugins::autostart::registry
