#include "velmo/commands/image_arguments.h"

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/image_store.h"
#include "velmo/image/png_decoder.h"
#include "velmo/ipc/command.h"
#include "velmo/platform/regular_file.h"

namespace velmo::commands {

std::expected<platform::RgbaImage, std::string> decode_png_image(
    std::span<const std::uint8_t> bytes) {
  auto decoded = image::decode_png(std::as_bytes(bytes));
  if (!decoded) return std::unexpected(decoded.error().message);
  return std::move(*decoded);
}

namespace {

// How read_icon_files leaves a file in the arguments: the bytes, or an empty value marked
// unusable. JSON text never parses into binary values, so a page cannot pass one for a file.
constexpr std::uint64_t unusable_subtype = 1;

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::string& path) {
  auto bytes = platform::read_regular_file(path, max_image_file_bytes);
  if (!bytes) return std::unexpected(std::string(unusable_file_text));
  return std::move(*bytes);
}

std::expected<platform::RgbaImage, std::string> png_of_file(
    std::expected<std::vector<std::uint8_t>, std::string> bytes) {
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto image = decode_png_image(*bytes);
  if (!image) return std::unexpected(std::string(unusable_file_text));
  return image;
}

std::expected<std::vector<std::uint8_t>, std::string> bytes_read(const nlohmann::json& value) {
  const auto& binary = value.get_binary();
  if (binary.has_subtype() && binary.subtype() == unusable_subtype) {
    return std::unexpected(std::string(unusable_file_text));
  }
  return std::vector<std::uint8_t>(binary.begin(), binary.end());
}

// `Json` is the JSON type, const or not.
template <class Json, class Visit>
void for_each_icon_path(Json& value, const Visit& visit) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (key == "icon" && member.is_string()) {
        visit(member);
      } else {
        for_each_icon_path(member, visit);
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) for_each_icon_path(element, visit);
  }
}

}  // namespace

std::expected<platform::RgbaImage, std::string> read_png_file(const std::string& path) {
  return png_of_file(read_file(path));
}

bool names_icon_files(const nlohmann::json& args) {
  bool found = false;
  for_each_icon_path(args, [&](const nlohmann::json&) { found = true; });
  return found;
}

void read_icon_files(nlohmann::json& args) {
  for_each_icon_path(args, [](nlohmann::json& member) {
    auto bytes = read_file(member.get<std::string>());
    member = bytes ? nlohmann::json::binary(std::move(*bytes))
                   : nlohmann::json::binary({}, unusable_subtype);
  });
}

Command::ArgumentWork icon_file_reading() {
  return {.needed = names_icon_files, .run = read_icon_files};
}

std::expected<std::optional<platform::RgbaImage>, std::string> decode_icon(
    const ResourceTable& images, const nlohmann::json& value) {
  using Icon = std::optional<platform::RgbaImage>;
  if (value.is_null()) return Icon{};
  if (value.is_number_integer()) {
    auto rid = decode_resource_id(value);
    if (!rid) return std::unexpected(std::move(rid.error()));
    auto image = find_image(images, *rid);
    if (!image)
      return std::unexpected("resource id " + std::to_string(*rid) + " is not an open image");
    return Icon(*image);
  }
  std::expected<platform::RgbaImage, std::string> image;
  if (value.is_string()) {
    image = read_png_file(value.get<std::string>());
  } else if (value.is_binary()) {
    image = png_of_file(bytes_read(value));
  } else if (value.is_array()) {
    auto bytes = decode_bytes(value);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    image = decode_png_image(*bytes);
  } else {
    return std::unexpected(ipc::invalid_type_text(value, "an image rid, a path or bytes"));
  }
  if (!image) return std::unexpected(std::move(image.error()));
  return Icon(std::move(*image));
}

}  // namespace velmo::commands
