#pragma once

#include <map>
#include <optional>
#include <utility>

namespace orvanel::config {

// Puts `value` under `key`. A key already present keeps its stored key text; the value it held
// is handed back for the caller to release.
template <class Key, class Value, class Compare, class K>
std::optional<Value> insert_replacing(std::map<Key, Value, Compare>& map, K&& key, Value value) {
  auto [it, inserted] = map.try_emplace(std::forward<K>(key), std::move(value));
  if (inserted) return std::nullopt;
  std::optional<Value> displaced(std::move(it->second));
  it->second = std::move(value);
  return displaced;
}

}  // namespace orvanel::config
