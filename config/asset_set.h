#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanel::config {

// A content-security-policy source such as "'sha256-...'".
using CspHash = std::string_view;

// Where a path's perfect hash points: `index` picks a displacement pair (d1, d2), and
// (d1 + f1 * d2 + f2) mod entry count picks the entry. Arithmetic is on 64 bits.
struct PerfectHash {
  std::uint32_t index;
  std::uint32_t f1;
  std::uint32_t f2;
};

// The hash a table generator must use; stable across builds and platforms.
PerfectHash perfect_hash(std::uint64_t key, std::string_view path) noexcept;

// A perfect-hash map over fixed data; owns nothing.
template <class V>
struct PerfectHashMap {
  std::uint64_t key = 0;
  std::span<const std::pair<std::uint32_t, std::uint32_t>> displacements;
  std::span<const std::pair<std::string_view, V>> entries;

  const V* find(std::string_view path) const noexcept {
    if (displacements.empty() || entries.empty()) return nullptr;
    const PerfectHash hash = perfect_hash(key, path);
    const auto& [d1, d2] = displacements[hash.index % displacements.size()];
    const std::uint64_t slot =
        (std::uint64_t{d1} + std::uint64_t{hash.f1} * d2 + hash.f2) % entries.size();
    const auto& entry = entries[slot];
    return entry.first == path ? &entry.second : nullptr;
  }
};

// The front-end files compiled into the program (Brotli-compressed) and the CSP hashes of its
// HTML pages, as the build embeds them. The caller keeps the data alive for the process.
struct AssetTable {
  PerfectHashMap<std::span<const std::byte>> files;
  std::span<const CspHash> global_hashes;
  PerfectHashMap<std::span<const CspHash>> page_hashes;
};

// The embedded assets the local protocol serves. Empty in this program: the window shows the
// CRM site, so no page comes from here.
class AssetSet {
 public:
  AssetSet() = default;
  explicit AssetSet(const AssetTable& table) : table_(table) {}

  // Runs once before the set-up handler; nothing to get ready.
  void prepare() const noexcept {}

  // The file's bytes, decompressed; nothing when the path is unknown or its data is corrupt.
  std::optional<std::vector<std::byte>> lookup(std::string_view path) const;

  // Every (path, stored bytes) pair in table order.
  std::span<const std::pair<std::string_view, std::span<const std::byte>>> entries()
      const noexcept {
    return table_.files.entries;
  }

  // The hashes for every page, then those of this page.
  std::vector<CspHash> csp_hashes_for_page(std::string_view path) const;

 private:
  AssetTable table_;
};

}  // namespace orvanel::config
