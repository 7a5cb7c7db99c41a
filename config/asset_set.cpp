#include "config/asset_set.h"

#include <brotli/decode.h>

#include <memory>

namespace orvanel::config {
namespace {

struct DecoderFree {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderFree>;

std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::optional<std::vector<std::byte>> decompress(std::span<const std::byte> stored) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::byte> out;
  auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
  std::size_t available_in = stored.size();
  for (;;) {
    std::uint8_t chunk[16384];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    const auto* produced = reinterpret_cast<const std::byte*>(chunk);
    out.insert(out.end(), produced, produced + (sizeof chunk - available_out));
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // trailing bytes after the stream
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace

PerfectHash perfect_hash(std::uint64_t key, std::string_view path) noexcept {
  // FNV-1a over the path, seeded with the key, then a strong finaliser.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(key);
  for (const char c : path) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h = mix(h);
  const std::uint64_t second = mix(h ^ 0x9e3779b97f4a7c15ULL);
  return PerfectHash{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
                     static_cast<std::uint32_t>(second)};
}

std::optional<std::vector<std::byte>> AssetSet::lookup(std::string_view path) const {
  const std::span<const std::byte>* stored = table_.files.find(path);
  if (stored == nullptr) return std::nullopt;
  return decompress(*stored);
}

std::vector<CspHash> AssetSet::csp_hashes_for_page(std::string_view path) const {
  std::vector<CspHash> hashes(table_.global_hashes.begin(), table_.global_hashes.end());
  if (const std::span<const CspHash>* own = table_.page_hashes.find(path)) {
    hashes.insert(hashes.end(), own->begin(), own->end());
  }
  return hashes;
}

}  // namespace orvanel::config
