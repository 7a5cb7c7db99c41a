#include "velmo/js/scripts.h"

#include <span>

#include "velmo_js_embedded.h"

namespace velmo::js {
namespace {

std::string_view as_text(std::span<const std::byte> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string_view bridge_template() noexcept {
  return as_text(embedded::bridge_js());
}
std::string_view page_api_bundle() noexcept {
  return as_text(embedded::page_api_js());
}
std::string_view autostart_api() noexcept {
  return as_text(embedded::autostart_js());
}
std::string_view notification_api() noexcept {
  return as_text(embedded::notification_js());
}
std::string_view web_notification() noexcept {
  return as_text(embedded::web_notification_js());
}

}  // namespace velmo::js
