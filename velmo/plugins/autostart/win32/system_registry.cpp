#include "velmo/plugins/autostart/win32/system_registry.h"

#include "velmo/platform/win32/system_message.h"

namespace velmo::plugins::autostart::win32 {
namespace {

using registry::Win32Error;

const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

class SystemKey final : public registry::Key {
 public:
  explicit SystemKey(HKEY key) : key_(key) {}
  SystemKey(const SystemKey&) = delete;
  SystemKey& operator=(const SystemKey&) = delete;
  ~SystemKey() override { ::RegCloseKey(key_); }

  Win32Error set_value(const std::u16string& name, registry::ValueType type,
                       std::span<const std::uint8_t> data) override {
    return static_cast<Win32Error>(::RegSetValueExW(key_, wide(name), 0, static_cast<DWORD>(type),
                                                    data.data(), static_cast<DWORD>(data.size())));
  }

  std::expected<registry::Value, Win32Error> query_value(const std::u16string& name) override {
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExW(key_, wide(name), nullptr, &type, nullptr, &size);
    std::vector<std::uint8_t> data;
    // Another program may grow the value between the two calls: ask again with its new size.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      data.resize(size);
      status = ::RegQueryValueExW(key_, wide(name), nullptr, &type, data.data(), &size);
      if (status == ERROR_SUCCESS) {
        data.resize(size);
        return registry::Value{static_cast<registry::ValueType>(type), std::move(data)};
      }
    }
    return std::unexpected(static_cast<Win32Error>(status));
  }

  Win32Error delete_value(const std::u16string& name) override {
    return static_cast<Win32Error>(::RegDeleteValueW(key_, wide(name)));
  }

 private:
  HKEY key_;
};

}  // namespace

HKEY SystemRegistry::root(registry::Hive hive) const {
  return hive == registry::Hive::local_machine ? roots_.local_machine : roots_.current_user;
}

std::expected<std::unique_ptr<registry::Key>, Win32Error> SystemRegistry::create_key(
    registry::Hive hive, const std::u16string& path, registry::AccessMask access) {
  HKEY key = nullptr;
  const LSTATUS status = ::RegCreateKeyExW(root(hive), wide(path), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return std::unexpected(static_cast<Win32Error>(status));
  return std::make_unique<SystemKey>(key);
}

std::expected<std::unique_ptr<registry::Key>, Win32Error> SystemRegistry::open_key(
    registry::Hive hive, const std::u16string& path, registry::AccessMask access) {
  HKEY key = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(root(hive), wide(path), 0, access, &key);
  if (status != ERROR_SUCCESS) return std::unexpected(static_cast<Win32Error>(status));
  return std::make_unique<SystemKey>(key);
}

std::expected<std::string, Win32Error> SystemRegistry::system_message(std::int32_t number) {
  return platform::win32::system_message(static_cast<DWORD>(number));
}

}  // namespace velmo::plugins::autostart::win32
