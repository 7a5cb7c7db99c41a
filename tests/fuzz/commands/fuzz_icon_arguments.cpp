// Page-supplied icon arguments, paths above all, through the reads and the decoder: whatever the
// input, a path gives an image or the one refusal, and nothing hangs or reads without a bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "velmo/commands/image_arguments.h"

using namespace velmo::commands;
using nlohmann::json;

namespace {

void check(const std::expected<velmo::platform::RgbaImage, std::string>& image) {
  if (!image && image.error() != unusable_file_text) __builtin_trap();
}

void decode_every_icon(const velmo::ResourceTable& images, const json& value) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (key == "icon") (void)decode_icon(images, member);
      decode_every_icon(images, member);
    }
  } else if (value.is_array()) {
    for (const auto& element : value) decode_every_icon(images, element);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmo::ResourceTable images;
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(read_png_file(input));

  json args = json::parse(input, nullptr, false);
  if (args.is_discarded()) return 0;
  const bool names_files = names_icon_files(args);
  read_icon_files(args);
  // Every path was read, into a form the page cannot send.
  if (names_icon_files(args)) __builtin_trap();
  if (!names_files && args != json::parse(input, nullptr, false)) __builtin_trap();
  decode_every_icon(images, args);
  return 0;
}
