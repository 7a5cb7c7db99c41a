#pragma once

// Images as pages hand them over: PNG bytes, PNG files, or the ids of images they opened.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "velmo/core/resource_table.h"
#include "velmo/platform/backend.h"

namespace velmo::commands {

// A PNG's pixels, or the decoder's text.
std::expected<platform::RgbaImage, std::string> decode_png_image(
    std::span<const std::uint8_t> bytes);

// A file's bytes, or the system's text for why it cannot be read (a folder's EISDIR included).
std::expected<std::vector<std::uint8_t>, std::string> read_image_file(const std::string& path);

// An icon argument: null for none, an open image's id in `images`, a PNG file's path, or a PNG's
// bytes.
std::expected<std::optional<platform::RgbaImage>, std::string> decode_icon(
    const ResourceTable& images, const nlohmann::json& value);

}  // namespace velmo::commands
