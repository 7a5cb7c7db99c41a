#include "config/origin_patterns.h"

#include "velmo/url/pattern/url_pattern.h"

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

velmo::Result<RemoteOriginPattern> parse_remote_origin_pattern() {
  return parse_remote_origin_pattern(kCrmRoot);
}

velmo::Result<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text) {
  auto compiled = velmo::url::compile_origin_pattern(text);
  if (!compiled) return std::unexpected(compiled.error().to_error());
  return RemoteOriginPattern{
      .source = std::string(text),
      .compiled = std::make_shared<const velmo::url::UrlPattern>(std::move(*compiled)),
  };
}

bool test_remote_origin(const RemoteOriginPattern& pattern, const velmo::url::Url& page) {
  return pattern.compiled != nullptr && pattern.compiled->test(page);
}

velmo::Result<WindowLabelPattern> parse_main_window_pattern() {
  auto pattern = velmo::url::GlobPattern::parse("main");
  if (!pattern) return std::unexpected(velmo::url::to_error(pattern.error()));
  return std::move(*pattern);
}

bool match_window_label(const WindowLabelPattern& pattern, std::string_view label) {
  return pattern.matches(label);
}

}  // namespace orvanel::config
