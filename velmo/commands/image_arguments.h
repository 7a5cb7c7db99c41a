#pragma once

// Images as pages hand them over: PNG bytes, PNG files, or the ids of images they opened.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/commands/command_table.h"
#include "velmo/core/resource_table.h"
#include "velmo/ipc/request.h"
#include "velmo/platform/backend.h"

namespace velmo::commands {

// A PNG's pixels, or the decoder's text.
std::expected<platform::RgbaImage, std::string> decode_png_image(
    std::span<const std::uint8_t> bytes);

// The largest image file a page may name. The largest icon a desktop draws is 1024×1024; its
// RGBA pixels take 4 MiB, and even stored uncompressed a PNG adds less than 64 KiB to them (one
// filter byte a row, block and chunk headers).
inline constexpr std::size_t max_image_file_bytes = (std::size_t{4} << 20) + (64 << 10);
// Such a file's bytes, four characters each in the request's JSON text, still fit one request.
static_assert(4 * max_image_file_bytes + (std::size_t{1} << 20) <= ipc::max_request_bytes);

// Every file a page names that cannot be used (missing, unreadable, a folder, a FIFO, a device,
// a symbolic link, too long, not a PNG) gets this one text, so that the answer tells the page
// nothing about the file system.
inline constexpr std::string_view unusable_file_text =
    "the file cannot be used: it must be a regular PNG file of at most 4 MiB and 64 KiB, named "
    "without a symbolic link at its end";

// A PNG file's pixels, or unusable_file_text. Any thread, but the read can take its time: not
// on the loop.
std::expected<platform::RgbaImage, std::string> read_png_file(const std::string& path);

// Whether `args` names an icon file: an "icon" member, at any depth, that is a path.
bool names_icon_files(const nlohmann::json& args);
// Reads every icon file `args` names and puts what was read in place of its path, in a form no
// page can send. Off the loop thread; decode_icon then takes it.
void read_icon_files(nlohmann::json& args);

// What the groups whose arguments may name icon files do before their handlers: read those
// files on a worker (read_icon_files), for the calls that name any.
Command::ArgumentWork icon_file_reading();

// An icon argument: null for none, an open image's id in `images`, a PNG file's path, or a PNG's
// bytes. A path read by read_icon_files comes as what was read; one that was not is read here.
std::expected<std::optional<platform::RgbaImage>, std::string> decode_icon(
    const ResourceTable& images, const nlohmann::json& value);

}  // namespace velmo::commands
