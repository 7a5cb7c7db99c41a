#include "config/window_definition.h"

namespace orvanel::config {

WindowDefinition main_window_definition(std::string product_name) {
  WindowDefinition window;
  window.label = "main";
  window.url = AppPath{"index.html"};
  window.title = std::move(product_name);
  // Opens at its narrowest allowed width; no maximum and no position, so centring places it.
  window.width = 850;
  window.height = 850;
  window.minWidth = 850;
  window.minHeight = 640;
  window.center = true;
  return window;
}

}  // namespace orvanel::config
