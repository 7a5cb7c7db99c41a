#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmo/url/pattern/component.h"
#include "velmo/url/pattern/pattern_error.h"
#include "velmo/url/pattern/url_pattern_init.h"

namespace velmo::url {

class Url;

struct UrlPatternOptions {
  bool ignore_case = false;
};

using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;  // the input, and the base URL text when one was given
  ComponentResult protocol;
  ComponentResult username;
  ComponentResult password;
  ComponentResult hostname;
  ComponentResult port;
  ComponentResult pathname;
  ComponentResult search;
  ComponentResult hash;
};

// A compiled URL pattern: eight components, each with its pattern string, expression and group
// names. Immutable once created; test and exec are safe from any thread at once.
class UrlPattern {
 public:
  using Options = UrlPatternOptions;

  static PatternResult<UrlPattern> create(const UrlPatternInit& init, Options options = {});
  // A constructor string; without a protocol it needs `base`.
  static PatternResult<UrlPattern> create(std::string_view input,
                                          std::optional<std::string_view> base = std::nullopt,
                                          Options options = {});

  const Component& protocol() const noexcept { return protocol_; }
  const Component& username() const noexcept { return username_; }
  const Component& password() const noexcept { return password_; }
  const Component& hostname() const noexcept { return hostname_; }
  const Component& port() const noexcept { return port_; }
  const Component& pathname() const noexcept { return pathname_; }
  const Component& search() const noexcept { return search_; }
  const Component& hash() const noexcept { return hash_; }
  bool has_regexp_groups() const noexcept;

  // The admission check's call: an address already parsed.
  bool test(const Url& url) const;
  // An address text, resolved against `base`; false when either does not parse.
  bool test(std::string_view input, std::optional<std::string_view> base = std::nullopt) const;
  // A dictionary of components; a base URL here must travel inside the dictionary, and one
  // given beside it is an error.
  PatternResult<bool> test(const UrlPatternInit& input,
                           std::optional<std::string_view> base = std::nullopt) const;

  std::optional<UrlPatternResult> exec(std::string_view input,
                                       std::optional<std::string_view> base = std::nullopt) const;
  PatternResult<std::optional<UrlPatternResult>> exec(
      const UrlPatternInit& input, std::optional<std::string_view> base = std::nullopt) const;

 private:
  UrlPattern() = default;
  bool test_components(const std::string_view (&values)[8]) const;
  std::optional<UrlPatternResult> exec_components(const std::string_view (&values)[8],
                                                  std::vector<UrlPatternInput> inputs) const;

  Component protocol_;
  Component username_;
  Component password_;
  Component hostname_;
  Component port_;
  Component pathname_;
  Component search_;
  Component hash_;
};

// The CRM site's origin as a pattern: a constructor string whose search and hash (when absent
// or empty) and pathname (when absent, empty or "/") are widened to "*", so every page of
// that origin matches. A text without a protocol fails with base_url_required.
PatternResult<UrlPattern> compile_origin_pattern(std::string_view text);

}  // namespace velmo::url
