#include "velmo/commands/image_commands.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "config/png_decoder.h"
#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/commands/image_store.h"

namespace velmo::commands {
namespace {

std::expected<platform::RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes) {
  auto decoded = orvanel::config::decode_png(std::as_bytes(bytes));
  if (!decoded) return std::unexpected(decoded.error().message);
  return platform::RgbaImage{std::move(decoded->rgba), decoded->width, decoded->height};
}

// The page gets the system's own error text, a folder's EISDIR included.
std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::string& path) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(os_error_text(errno != 0 ? errno : ENOENT));
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) return std::unexpected(os_error_text(EISDIR));
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  if (file.bad()) return std::unexpected(os_error_text(errno != 0 ? errno : EIO));
  return bytes;
}

Answer added(const ipc::Invocation& call, platform::RgbaImage image) {
  return add_image(call.app.resources(), std::move(image));
}

std::expected<std::shared_ptr<const platform::RgbaImage>, std::string> open_image(
    const ipc::Invocation& call) {
  auto rid = ipc::required_arg<ResourceId>(call, "rid", decode_resource_id);
  if (!rid) return std::unexpected(std::move(rid.error()));
  auto image = find_image(call.app.resources(), *rid);
  if (!image)
    return std::unexpected("resource id " + std::to_string(*rid) + " is not an open image");
  return image;
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_image_commands() {
  CommandMap map;
  map["new"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(rgba, ipc::required_arg<std::vector<std::uint8_t>>(call, "rgba", decode_bytes));
    VELMO_ARG(width, ipc::required_arg<std::uint32_t>(call, "width", ipc::decode_u32));
    VELMO_ARG(height, ipc::required_arg<std::uint32_t>(call, "height", ipc::decode_u32));
    // In 64 bits width * height * 4 can wrap; past the limit no byte count can match.
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 4;
    if (width != 0 && std::uint64_t{height} > limit / width) {
      return std::unexpected("invalid image: " + std::to_string(width) + "x" +
                             std::to_string(height) + " pixels are too many");
    }
    const std::uint64_t expected = std::uint64_t{width} * height * 4;
    if (rgba.size() != expected) {
      return std::unexpected("invalid image: " + std::to_string(rgba.size()) + " bytes given for " +
                             std::to_string(width) + "x" + std::to_string(height) +
                             " pixels, which take " + std::to_string(expected));
    }
    return added(call, platform::RgbaImage{std::move(rgba), width, height});
  };
  map["from_bytes"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(bytes, ipc::required_arg<std::vector<std::uint8_t>>(call, "bytes", decode_bytes));
    auto image = decode(bytes);
    if (!image) return std::unexpected(std::move(image.error()));
    return added(call, std::move(*image));
  };
  map["from_path"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto image = decode(*bytes);
    if (!image) return std::unexpected(std::move(image.error()));
    return added(call, std::move(*image));
  };
  map["rgba"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(image, open_image(call));
    return nlohmann::json(image->pixels);
  };
  map["size"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(image, open_image(call));
    return nlohmann::json{{"width", image->width}, {"height", image->height}};
  };
  return std::make_shared<CommandTable>("image", std::move(map));
}

}  // namespace velmo::commands
