#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "velmo/plugins/autostart/registry/registry.h"

namespace velmo::plugins::autostart::testing_support {

// A registry in memory with the access rules the start-up lists meet: write access to a key
// can be refused (a process that is not elevated under HKEY_LOCAL_MACHINE), an open key allows
// only what it was opened for, and values keep whatever type they were given.
class MemoryRegistry final : public registry::Registry {
 public:
  using Hive = registry::Hive;
  using Value = registry::Value;

  // Any open or create of a key under `hive` (or only of `path` there) asking for more than
  // read access fails with access denied.
  void refuse_writes(Hive hive, std::u16string path = {});
  // The next open or create of `path` under `hive` fails with `error`.
  void fail_open(Hive hive, std::u16string path, registry::Win32Error error);

  void add_key(Hive hive, std::u16string path);
  void put(Hive hive, std::u16string path, std::u16string name, Value value);
  bool has_key(Hive hive, const std::u16string& path) const;
  std::optional<Value> get(Hive hive, const std::u16string& path, const std::u16string& name) const;
  // Every key opened or created so far under `hive`, with the access asked for.
  std::vector<std::pair<std::u16string, registry::AccessMask>> opened(Hive hive) const;

  std::expected<std::unique_ptr<registry::Key>, registry::Win32Error> create_key(
      Hive hive, const std::u16string& path, registry::AccessMask access) override;
  std::expected<std::unique_ptr<registry::Key>, registry::Win32Error> open_key(
      Hive hive, const std::u16string& path, registry::AccessMask access) override;
  // The messages of the system table for the errors the lists meet, with its line end;
  // any other number has none (FormatMessageW fails with 317).
  std::expected<std::string, registry::Win32Error> system_message(std::int32_t number) override;

  using KeyId = std::pair<Hive, std::u16string>;
  std::map<KeyId, std::map<std::u16string, Value>> keys;

 private:
  std::optional<registry::Win32Error> refusal(Hive hive, const std::u16string& path,
                                              registry::AccessMask access);
  std::set<KeyId> refused_;
  std::set<Hive> refused_hives_;
  std::map<KeyId, registry::Win32Error> failing_;
  std::vector<std::pair<KeyId, registry::AccessMask>> opened_;
};

}  // namespace velmo::plugins::autostart::testing_support
