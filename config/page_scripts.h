#pragma once

#include <array>
#include <string_view>

namespace orvanel::config {

// Scripts that every web view runs at the start of every page, in this order. The second and
// third do nothing unless the first has defined the global scripting object.
struct PageScripts {
  std::string_view page_api;
  std::string_view autostart_api;
  std::string_view notification_api;

  std::array<std::string_view, 3> in_order() const {
    return {page_api, autostart_api, notification_api};
  }
};

// The scripts compiled into this program.
PageScripts compiled_in_page_scripts() noexcept;

}  // namespace orvanel::config
