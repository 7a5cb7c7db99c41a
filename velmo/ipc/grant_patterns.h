#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/url/glob/glob_pattern.h"

namespace velmo::url {
class Url;
class UrlPattern;
}  // namespace velmo::url

namespace velmo::ipc {

// The pages a remote grant admits. Copies share the compiled pattern (atomic count), so handing
// grants out from the admission check costs a text copy and a reference, never a recompile.
struct RemoteOriginPattern {
  std::string source;  // the text as given, never the widened form
  std::shared_ptr<const url::UrlPattern> compiled;
};

// A glob over window or web-view labels.
using WindowLabelPattern = url::GlobPattern;

// Compiles an origin pattern from an address text (a text without a scheme fails: there is no
// base address).
Result<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text);

// Compiles each distinct origin text once, so every grant that names the same text holds the
// same compiled pattern. Meant for one table build; not locked.
class OriginPatternInterner {
 public:
  Result<RemoteOriginPattern> intern(std::string_view text);

 private:
  std::map<std::string, RemoteOriginPattern, std::less<>> compiled_;
};

// True when the page address matches every component of the compiled pattern.
bool test_remote_origin(const RemoteOriginPattern& pattern, const url::Url& page);

Result<WindowLabelPattern> parse_window_label_pattern(std::string_view text);

// True when the whole label matches.
bool match_window_label(const WindowLabelPattern& pattern, std::string_view label);

}  // namespace velmo::ipc
