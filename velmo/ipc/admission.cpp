#include "velmo/ipc/admission.h"

#include <algorithm>
#include <variant>

namespace velmo::ipc {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_http_family(std::string_view scheme) noexcept {
  return scheme == "http" || scheme == "https";
}

// Hosts come lower-cased from the parser; protocol names may be registered in any case.
bool equals_ascii_lower(std::string_view lower, std::string_view any) noexcept {
  return std::ranges::equal(lower, any, [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

bool origin_matches(const GrantOrigin& origin, CallOrigin call, const url::Url& page) {
  if (const auto* remote = std::get_if<RemoteOriginPattern>(&origin)) {
    return call == CallOrigin::remote && test_remote_origin(*remote, page);
  }
  return call == CallOrigin::own;
}

bool any_label_matches(const std::vector<WindowLabelPattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [label](const WindowLabelPattern& pattern) {
    return match_window_label(pattern, label);
  });
}

}  // namespace

CallOrigin classify_origin(const url::Url& page, const OriginContext& context) {
  const std::string_view scheme = page.scheme();
  const std::string_view host =
      page.host_record() ? page.host_record()->serialized : std::string_view{};
  if (is_http_family(scheme) && !host.empty()) {
    if (!context.local_protocol_host.empty() && host == context.local_protocol_host) {
      return CallOrigin::own;
    }
    if (host.ends_with(kLocalhostSuffix)) {
      const std::string_view name = host.substr(0, host.size() - kLocalhostSuffix.size());
      if (!name.empty() &&
          std::ranges::any_of(context.custom_protocols, [name](const std::string& p) {
            return equals_ascii_lower(name, p);
          })) {
        return CallOrigin::own;
      }
    }
  }
  // The parser drops a scheme's default port, so equal records mean equal origins.
  if (context.front_end && scheme == context.front_end->scheme() &&
      page.host_record() == context.front_end->host_record() &&
      page.port_number() == context.front_end->port_number()) {
    return CallOrigin::own;
  }
  return CallOrigin::remote;
}

std::string refusal_text(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

std::expected<std::vector<const CapabilityGrant*>, std::string> admit_call(
    const AccessAuthority& authority, const CallSite& call, const OriginContext& context) {
  const CallOrigin origin = classify_origin(call.page, context);

  if (!context.channel_fetch_command.empty() && call.command == context.channel_fetch_command) {
    return std::vector<const CapabilityGrant*>{};
  }
  if (!authority.application_command && origin == CallOrigin::own &&
      !call.command.starts_with(kPluginPrefix)) {
    return std::vector<const CapabilityGrant*>{};
  }

  // Labels play no part in a denial: a matching origin is enough.
  if (const auto denied = authority.denied.find(call.command); denied != authority.denied.end()) {
    for (const CapabilityGrant& grant : denied->second) {
      if (origin_matches(grant.origin, origin, call.page))
        return std::unexpected(refusal_text(call.command));
    }
  }

  const auto allowed = authority.allowed.find(call.command);
  if (allowed == authority.allowed.end()) return std::unexpected(refusal_text(call.command));
  std::vector<const CapabilityGrant*> admitted;
  for (const CapabilityGrant& grant : allowed->second) {
    if (!origin_matches(grant.origin, origin, call.page)) continue;
    if (any_label_matches(grant.webviews, call.webview_label) ||
        any_label_matches(grant.windows, call.window_label)) {
      admitted.push_back(&grant);
    }
  }
  if (admitted.empty()) return std::unexpected(refusal_text(call.command));
  return admitted;
}

}  // namespace velmo::ipc
