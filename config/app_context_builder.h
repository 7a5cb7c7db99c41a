#pragma once

#include <string_view>

#include "config/app_context.h"
#include "config/asset_set.h"
#include "config/package_texts.h"

namespace orvanel::config {

inline constexpr std::string_view development_address = "http://localhost:5173/";

// The texts the build parses; a bad one stops the build.
struct CompiledInTexts {
  std::string_view version;
  std::string_view development_address;
  std::string_view front_end_address;
};

CompiledInTexts compiled_in_texts() noexcept;

// Builds the whole record or ends fatally through velmo::fatal. The asset table is copied.
AppContext build_app_context(const AssetTable& assets);

// Same, from the given texts instead of the compiled-in ones.
AppContext build_app_context_from(const AssetTable& assets, const CompiledInTexts& texts);

// The start-up thread's entry: fills `out`, which stays unwritten if the build fails.
void build_app_context_entry(AppContext& out, const AssetTable& assets);

}  // namespace orvanel::config
