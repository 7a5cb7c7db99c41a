/*
 * Lets a page create images from raw pixels, PNG bytes or a PNG file, and read them back by id.
 * The three creating commands check or decode their input, then share `added`, which stores the
 * image in the application's resource table and answers with its id. "rgba" and "size" go the
 * other way through open_image. Only "from_path" is marked asynchronous.
 */
#include "velmo/commands/image_commands.h"

#include <limits>

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/commands/image_arguments.h"
#include "velmo/commands/image_store.h"

namespace velmo::commands {
namespace {

Answer added(const ipc::Invocation& call, platform::RgbaImage image) {
  return add_image(call.app.resources(), std::move(image));
}

// Fails for a malformed "rid" and for an id that holds no image, including one that belongs to
// another kind of resource. The shared pointer keeps the pixels alive for the handler even if the
// id is released meanwhile.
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
    // Dividing keeps the test itself from wrapping, and the zero check keeps it from dividing by
    // zero. With both sides 4294967295, limit / width is 1073741824, which the height exceeds, so
    // the call is rejected.
    if (width != 0 && std::uint64_t{height} > limit / width) {
      return std::unexpected("invalid image: " + std::to_string(width) + "x" +
                             std::to_string(height) + " pixels are too many");
    }
    // A 2x3 image takes 24 bytes. A zero side gives 0, so an empty "rgba" is then accepted.
    const std::uint64_t expected = std::uint64_t{width} * height * 4;
    if (rgba.size() != expected) {
      return std::unexpected("invalid image: " + std::to_string(rgba.size()) + " bytes given for " +
                             std::to_string(width) + "x" + std::to_string(height) +
                             " pixels, which take " + std::to_string(expected));
    }
    // From here on the stored image has exactly four bytes for each pixel.
    return added(call, platform::RgbaImage{std::move(rgba), width, height});
  };
  map["from_bytes"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(bytes, ipc::required_arg<std::vector<std::uint8_t>>(call, "bytes", decode_bytes));
    auto image = decode_png_image(bytes);
    if (!image) return std::unexpected(std::move(image.error()));
    return added(call, std::move(*image));
  };
  // A worker reads the file: the page may name a slow one.
  map["from_path"] = asynchronous([](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    // Each file failure arrives as the same text, whatever its cause.
    auto image = read_png_file(path);
    if (!image) return std::unexpected(std::move(image.error()));
    return added(call, std::move(*image));
  });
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
