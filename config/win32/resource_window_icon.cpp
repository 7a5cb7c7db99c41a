#include "config/win32/resource_window_icon.h"

#include <windows.h>

#include "config/bitmap_pixels.h"

namespace orvanel::config {
namespace {

bool valid(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A GDI bitmap read through GetDIBits in a memory device context of its own.
class GdiBitmap final : public IconBitmap {
 public:
  explicit GdiBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;
  ~GdiBitmap() override {
    if (valid(bitmap_)) ::DeleteObject(bitmap_);
  }

  std::int64_t copy_rows(std::int32_t width, std::int32_t lines,
                         std::span<std::uint8_t> out) override {
    BITMAPINFO description{};
    description.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    description.bmiHeader.biWidth = width;
    description.bmiHeader.biHeight = -lines;  // rows from the top
    description.bmiHeader.biPlanes = 1;
    description.bmiHeader.biBitCount = 32;
    description.bmiHeader.biCompression = BI_RGB;
    HDC context = ::CreateCompatibleDC(nullptr);
    ::SetLastError(0);
    const int copied = ::GetDIBits(context, bitmap_, 0, static_cast<UINT>(lines), out.data(),
                                   &description, DIB_RGB_COLORS);
    last_error_ = ::GetLastError();
    ::DeleteDC(context);
    return copied;
  }

  std::uint32_t last_error() const override { return last_error_; }

 private:
  HBITMAP bitmap_;
  std::uint32_t last_error_ = 0;
};

struct IconHandle {
  HICON icon;
  ~IconHandle() { ::DestroyIcon(icon); }
};

}  // namespace

std::optional<IconImage> load_resource_window_icon() {
  int width = ::GetSystemMetrics(SM_CXICON);
  int height = ::GetSystemMetrics(SM_CYICON);
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  HMODULE module = ::GetModuleHandleW(nullptr);
  if (module == nullptr) return std::nullopt;
  HANDLE loaded =
      ::LoadImageW(module, MAKEINTRESOURCEW(32512), IMAGE_ICON, width, height, LR_DEFAULTCOLOR);
  if (!valid(loaded)) return std::nullopt;
  const IconHandle icon{static_cast<HICON>(loaded)};
  ICONINFO info{};
  if (!::GetIconInfo(icon.icon, &info)) return std::nullopt;
  GdiBitmap mask(info.hbmMask);
  if (!valid(info.hbmColor)) return std::nullopt;  // monochrome icons are not supported
  GdiBitmap colour(info.hbmColor);
  auto image = icon_from_bitmaps(colour, valid(info.hbmMask) ? &mask : nullptr, width, height);
  if (!image) return std::nullopt;
  return std::move(*image);
}

}  // namespace orvanel::config
