#include "config/default_window_icon.h"

#include <array>

#include "orvanel_config_embedded.h"
#include "velmo/image/png_decoder.h"

namespace orvanel::config {
namespace {

struct EmbeddedIcon {
  std::uint32_t side;
  std::span<const std::byte> (*data)() noexcept;
};

constexpr std::array<EmbeddedIcon, 6> icons{{
    {16, embedded_icons::_16_png},
    {24, embedded_icons::_24_png},
    {32, embedded_icons::_32_png},
    {48, embedded_icons::_48_png},
    {64, embedded_icons::_64_png},
    {256, embedded_icons::_256_png},
}};

}  // namespace

std::optional<std::size_t> best_fit_icon(std::span<const std::uint32_t> sizes,
                                         std::uint32_t wanted) noexcept {
  std::optional<std::size_t> larger;
  std::optional<std::size_t> largest;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == wanted) return i;
    if (sizes[i] > wanted && (!larger || sizes[i] < sizes[*larger])) larger = i;
    if (!largest || sizes[i] > sizes[*largest]) largest = i;
  }
  return larger ? larger : largest;
}

std::optional<std::span<const std::byte>> embedded_icon_png(std::uint32_t side) noexcept {
  for (const EmbeddedIcon& icon : icons) {
    if (icon.side == side) return icon.data();
  }
  return std::nullopt;
}

std::optional<IconImage> load_default_window_icon() {
  std::array<std::uint32_t, icons.size()> sides{};
  for (std::size_t i = 0; i < icons.size(); ++i) sides[i] = icons[i].side;
  const std::optional<std::size_t> pick = best_fit_icon(sides, large_icon_size);
  if (!pick) return std::nullopt;
  auto decoded = velmo::image::decode_png(icons[*pick].data());
  if (!decoded) return std::nullopt;  // no icon is no failure; set-up decides what that means
  return IconImage{std::move(decoded->pixels), decoded->width, decoded->height};
}

}  // namespace orvanel::config
