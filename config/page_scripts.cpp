#include "config/page_scripts.h"

#include "velmo/js/scripts.h"

namespace orvanel::config {

PageScripts compiled_in_page_scripts() noexcept {
  return PageScripts{velmo::js::page_api_bundle(), velmo::js::autostart_api(),
                     velmo::js::notification_api()};
}

}  // namespace orvanel::config
