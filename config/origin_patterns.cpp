#include "config/origin_patterns.h"

// A deployment setting from the build; a silent default here would ship the wrong host.
#ifndef ORVANEL_CRM_HOST
#error "ORVANEL_CRM_HOST must be defined by the build"
#endif

namespace orvanel::config {
namespace {

constexpr std::string_view kCrmHost = ORVANEL_CRM_HOST;
constexpr std::string_view kCrmRoot = "https://" ORVANEL_CRM_HOST "/";

}  // namespace

std::string_view crm_host() noexcept {
  return kCrmHost;
}

std::string_view crm_root_address() noexcept {
  return kCrmRoot;
}

velmo::Result<velmo::ipc::RemoteOriginPattern> parse_crm_origin_pattern() {
  return velmo::ipc::parse_remote_origin_pattern(kCrmRoot);
}

velmo::Result<velmo::ipc::WindowLabelPattern> parse_main_window_pattern() {
  return velmo::ipc::parse_window_label_pattern("main");
}

}  // namespace orvanel::config
