#include "velmo/commands/image_arguments.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/image_store.h"
#include "velmo/image/png_decoder.h"
#include "velmo/ipc/command.h"

namespace velmo::commands {

std::expected<platform::RgbaImage, std::string> decode_png_image(
    std::span<const std::uint8_t> bytes) {
  auto decoded = image::decode_png(std::as_bytes(bytes));
  if (!decoded) return std::unexpected(decoded.error().message);
  return std::move(*decoded);
}

std::expected<std::vector<std::uint8_t>, std::string> read_image_file(const std::string& path) {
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
  std::expected<std::vector<std::uint8_t>, std::string> bytes;
  if (value.is_string()) {
    const auto& path = value.get_ref<const std::string&>();
    bytes = read_image_file(path);
    if (!bytes) return std::unexpected("cannot read the icon `" + path + "`: " + bytes.error());
  } else if (value.is_array()) {
    bytes = decode_bytes(value);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
  } else {
    return std::unexpected(ipc::invalid_type_text(value, "an image rid, a path or bytes"));
  }
  auto image = decode_png_image(*bytes);
  if (!image) return std::unexpected(std::move(image.error()));
  return Icon(std::move(*image));
}

}  // namespace velmo::commands
