/*
 * Turns PNG bytes in memory into tightly packed RGBA rows through libpng. `decode_png` checks the
 * signature and creates the libpng structures, then `read_image` sets the conversions, sizes the
 * buffer and reads the rows. The callbacks share one `Input`, which holds the read position and
 * the reason for a failure. An error in libpng jumps back into `read_image`, which returns false,
 * and `decode_png` turns the stored reason into a parse error.
 */
#include "velmo/image/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

namespace velmo::image {
namespace {

// png_struct and png_info are made and destroyed together.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReader() = default;
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

struct Input {
  const png_byte* data;
  std::size_t size;
  std::size_t pos;
  const char* failure;  // a text of static storage; set before a long jump
};

// libpng reports errors by long jump. Nothing with a destructor lives in these callbacks or in
// `read_image` after its setjmp, so the jump skips no clean-up.
void on_error(png_structp png, png_const_charp) {
  // The pointer is null until `read_image` installs `on_read`. A reason already stored stays:
  // `on_read` sets its own before `png_error` leads here.
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (input != nullptr && input->failure == nullptr) input->failure = "malformed PNG data";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (length > input->size - input->pos) {
    input->failure = "truncated PNG data";
    png_error(png, "truncated");
  }
  std::memcpy(out, input->data + input->pos, length);
  input->pos += length;
}

bool read_image(png_structp png, png_infop info, Input* input, platform::RgbaImage* out,
                std::uint32_t max_side) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, on_read);
  png_set_user_limits(png, max_side, max_side);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colour = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // Gives images without alpha an opaque fourth byte: RGB 10, 20, 30 becomes 10, 20, 30, 255.
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  // Must follow the conversions above, so that the row size checked below is that of the converted
  // rows.
  png_read_update_info(png, info);

  const std::size_t stride = std::size_t{width} * 4;
  // A larger row would run past its place in the buffer; a width of 100 must give 400 bytes.
  if (png_get_rowbytes(png, info) != stride) {
    input->failure = "unexpected PNG pixel layout";
    return false;
  }
  out->pixels.resize(stride * height);
  out->width = width;
  out->height = height;
  // An interlaced image takes seven passes over the same rows, each filling in more pixels, so the
  // buffer must keep its content between them.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 row = 0; row < height; ++row) {
      png_read_row(png, out->pixels.data() + stride * row, nullptr);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

Result<platform::RgbaImage> decode_png(std::span<const std::byte> data, std::uint32_t max_side) {
  constexpr std::size_t signature_size = 8;
  const auto* bytes = reinterpret_cast<const png_byte*>(data.data());
  if (data.size() < signature_size || png_sig_cmp(bytes, 0, signature_size) != 0) {
    return fail(ErrorKind::parse, "not a PNG image");
  }
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (reader.png == nullptr) return fail(ErrorKind::system, "libpng unavailable");
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return fail(ErrorKind::system, "libpng unavailable");

  // `pos` starts at 0 although the signature was checked: libpng reads those eight bytes again
  // itself.
  Input input{bytes, data.size(), 0, nullptr};
  platform::RgbaImage decoded;
  if (!read_image(reader.png, reader.info, &input, &decoded, max_side)) {
    return fail(ErrorKind::parse, input.failure != nullptr ? input.failure : "malformed PNG data");
  }
  return decoded;
}

}  // namespace velmo::image
