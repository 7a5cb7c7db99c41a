#include "tests/unit/autostart/memory_registry.h"

namespace velmo::plugins::autostart::testing_support {
namespace {

using registry::AccessMask;
using registry::Win32Error;

constexpr AccessMask key_query_value = 0x0001;

class MemoryKey final : public registry::Key {
 public:
  MemoryKey(std::map<std::u16string, registry::Value>& values, AccessMask access)
      : values_(values), access_(access) {}

  Win32Error set_value(const std::u16string& name, registry::ValueType type,
                       std::span<const std::uint8_t> data) override {
    if (!(access_ & registry::key_set_value)) return registry::error_access_denied;
    values_[name] = registry::Value{type, {data.begin(), data.end()}};
    return 0;
  }
  std::expected<registry::Value, Win32Error> query_value(const std::u16string& name) override {
    if (!(access_ & key_query_value)) return std::unexpected(registry::error_access_denied);
    auto found = values_.find(name);
    if (found == values_.end()) return std::unexpected(registry::error_file_not_found);
    return found->second;
  }
  Win32Error delete_value(const std::u16string& name) override {
    if (!(access_ & registry::key_set_value)) return registry::error_access_denied;
    return values_.erase(name) ? 0 : registry::error_file_not_found;
  }

 private:
  std::map<std::u16string, registry::Value>& values_;
  AccessMask access_;
};

}  // namespace

void MemoryRegistry::refuse_writes(Hive hive, std::u16string path) {
  if (path.empty()) {
    refused_hives_.insert(hive);
  } else {
    refused_.insert({hive, std::move(path)});
  }
}

void MemoryRegistry::fail_open(Hive hive, std::u16string path, Win32Error error) {
  failing_[{hive, std::move(path)}] = error;
}

void MemoryRegistry::add_key(Hive hive, std::u16string path) {
  keys[{hive, std::move(path)}];
}

void MemoryRegistry::put(Hive hive, std::u16string path, std::u16string name, Value value) {
  keys[{hive, std::move(path)}][std::move(name)] = std::move(value);
}

bool MemoryRegistry::has_key(Hive hive, const std::u16string& path) const {
  return keys.contains({hive, path});
}

std::optional<registry::Value> MemoryRegistry::get(Hive hive, const std::u16string& path,
                                                   const std::u16string& name) const {
  auto key = keys.find({hive, path});
  if (key == keys.end()) return std::nullopt;
  auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

std::vector<std::pair<std::u16string, AccessMask>> MemoryRegistry::opened(Hive hive) const {
  std::vector<std::pair<std::u16string, AccessMask>> out;
  for (const auto& [key, access] : opened_) {
    if (key.first == hive) out.emplace_back(key.second, access);
  }
  return out;
}

std::optional<Win32Error> MemoryRegistry::refusal(Hive hive, const std::u16string& path,
                                                  AccessMask access) {
  opened_.push_back({{hive, path}, access});
  if (auto failing = failing_.find({hive, path}); failing != failing_.end()) {
    const Win32Error error = failing->second;
    failing_.erase(failing);
    return error;
  }
  const bool writes = (access & ~registry::key_read) != 0;
  if (writes && (refused_hives_.contains(hive) || refused_.contains({hive, path}))) {
    return registry::error_access_denied;
  }
  return std::nullopt;
}

std::expected<std::unique_ptr<registry::Key>, Win32Error> MemoryRegistry::create_key(
    Hive hive, const std::u16string& path, AccessMask access) {
  if (auto error = refusal(hive, path, access)) return std::unexpected(*error);
  return std::make_unique<MemoryKey>(keys[{hive, path}], access);
}

std::expected<std::unique_ptr<registry::Key>, Win32Error> MemoryRegistry::open_key(
    Hive hive, const std::u16string& path, AccessMask access) {
  auto key = keys.find({hive, path});
  if (key == keys.end()) {
    opened_.push_back({{hive, path}, access});
    return std::unexpected(registry::error_file_not_found);
  }
  if (auto error = refusal(hive, path, access)) return std::unexpected(*error);
  return std::make_unique<MemoryKey>(key->second, access);
}

std::expected<std::string, Win32Error> MemoryRegistry::system_message(std::int32_t number) {
  switch (static_cast<std::uint32_t>(number)) {
    case 0x80070002: return "The system cannot find the file specified.\r\n";
    case 0x80070005: return "Access is denied.\r\n";
    case 0x8007000D: return "The data is invalid.\r\n";
    case 0x80070459:
      return "No mapping for the Unicode character exists in the target multi-byte code "
             "page.\r\n";
  }
  return std::unexpected(317);  // ERROR_MR_MID_NOT_FOUND
}

}  // namespace velmo::plugins::autostart::testing_support
