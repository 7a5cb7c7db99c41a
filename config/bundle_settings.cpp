#include "config/bundle_settings.h"

namespace orvanel::config {

BundleSettings program_bundle_settings() {
  BundleSettings bundle;
  // Only the packaging step opens these; the window icon comes from the embedded images.
  bundle.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.ico"};
  return bundle;
}

}  // namespace orvanel::config
