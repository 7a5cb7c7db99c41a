#include "velmo/ipc/grant_patterns.h"

#include "velmo/url/pattern/url_pattern.h"

namespace velmo::ipc {

Result<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text) {
  auto compiled = url::compile_origin_pattern(text);
  if (!compiled) return std::unexpected(compiled.error().to_error());
  return RemoteOriginPattern{
      .source = std::string(text),
      .compiled = std::make_shared<const url::UrlPattern>(std::move(*compiled)),
  };
}

Result<RemoteOriginPattern> OriginPatternInterner::intern(std::string_view text) {
  if (const auto found = compiled_.find(text); found != compiled_.end()) return found->second;
  auto parsed = parse_remote_origin_pattern(text);
  if (!parsed) return parsed;
  return compiled_.emplace(std::string(text), std::move(*parsed)).first->second;
}

bool test_remote_origin(const RemoteOriginPattern& pattern, const url::Url& page) {
  return pattern.compiled != nullptr && pattern.compiled->test(page);
}

Result<WindowLabelPattern> parse_window_label_pattern(std::string_view text) {
  auto pattern = url::GlobPattern::parse(text);
  if (!pattern) return std::unexpected(url::to_error(pattern.error()));
  return std::move(*pattern);
}

bool match_window_label(const WindowLabelPattern& pattern, std::string_view label) {
  return pattern.matches(label);
}

}  // namespace velmo::ipc
