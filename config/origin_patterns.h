#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/url/glob/glob_pattern.h"

namespace velmo::url {
class Url;
class UrlPattern;
}  // namespace velmo::url

namespace orvanel::config {

// The pages a remote grant admits. Copies share the compiled pattern (atomic count), so handing
// grants out from the admission check costs a text copy and a reference, never a recompile.
struct RemoteOriginPattern {
  std::string source;  // the text as given, never the widened form
  std::shared_ptr<const velmo::url::UrlPattern> compiled;
};

// A glob over window or web-view labels.
using WindowLabelPattern = velmo::url::GlobPattern;

// The CRM site's host (a deployment setting) and its root address, "https://<host>/"; the
// production front end and the remote grants' pattern both come from here.
std::string_view crm_host() noexcept;
std::string_view crm_root_address() noexcept;

// Compiles the CRM site's root address; every call yields a pattern of its own.
velmo::Result<RemoteOriginPattern> parse_remote_origin_pattern();
// Same, from any address text (a text without a scheme fails: there is no base address).
velmo::Result<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text);

// True when the page address matches every component of the compiled pattern.
bool test_remote_origin(const RemoteOriginPattern& pattern, const velmo::url::Url& page);

// The window pattern "main".
velmo::Result<WindowLabelPattern> parse_main_window_pattern();

// True when the whole label matches.
bool match_window_label(const WindowLabelPattern& pattern, std::string_view label);

}  // namespace orvanel::config
