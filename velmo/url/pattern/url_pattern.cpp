#include "velmo/url/pattern/url_pattern.h"

#include <charconv>

#include "velmo/url/pattern/canonicalize.h"
#include "velmo/url/pattern/constructor_parser.h"
#include "velmo/url/pattern/init_processing.h"
#include "velmo/url/pattern/url_parts.h"
#include "velmo/url/pattern/utf8.h"
#include "velmo/url/url.h"

namespace velmo::url {

namespace {

bool is_ipv6_hostname_pattern(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

std::optional<std::string> sanitized(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return pattern_detail::to_scalar_value_string(*text);
}

UrlPatternInit sanitized(const UrlPatternInit& init) {
  return UrlPatternInit{
      sanitized(init.protocol), sanitized(init.username), sanitized(init.password),
      sanitized(init.hostname), sanitized(init.port),     sanitized(init.pathname),
      sanitized(init.search),   sanitized(init.hash),     sanitized(init.base_url)};
}

UrlPatternInit empty_components() {
  return UrlPatternInit{"", "", "", "", "", "", "", "", std::nullopt};
}

}  // namespace

PatternResult<UrlPattern> UrlPattern::create(const UrlPatternInit& raw_init, Options options) {
  const UrlPatternInit init = sanitized(raw_init);
  auto processed_or = process_init(init, InitType::pattern);
  if (!processed_or) return std::unexpected(processed_or.error());
  UrlPatternInit& processed = *processed_or;
  for (auto* field :
       {&processed.protocol, &processed.username, &processed.password, &processed.hostname,
        &processed.port, &processed.pathname, &processed.search, &processed.hash}) {
    if (!*field) *field = "*";
  }
  // An explicit default port means the same addresses as none, which the parser writes as "".
  if (const auto port = default_port(*processed.protocol);
      port && *processed.port == std::to_string(*port)) {
    processed.port->clear();
  }

  UrlPattern pattern;
  const PartOptions defaults = PartOptions::defaults();
  // A failure names its component: positions count within that component's text.
  const auto compile = [](Component& target, std::string_view name, std::string_view text,
                          const EncodingCallback& encode,
                          const PartOptions& part_options) -> PatternResult<void> {
    auto component = Component::compile(text, encode, part_options);
    if (!component) {
      UrlPatternError error = std::move(component.error());
      error.message = std::string(name) + " '" + message_excerpt(text) + "': " + error.message;
      return std::unexpected(std::move(error));
    }
    target = std::move(*component);
    return {};
  };
  PatternResult<void> step =
      compile(pattern.protocol_, "protocol", *processed.protocol, canonicalize_protocol, defaults);
  if (step)
    step = compile(pattern.username_, "username", *processed.username, canonicalize_username,
                   defaults);
  if (step)
    step = compile(pattern.password_, "password", *processed.password, canonicalize_password,
                   defaults);
  if (step) {
    if (is_ipv6_hostname_pattern(*processed.hostname)) {
      step = compile(pattern.hostname_, "hostname", *processed.hostname, canonicalize_ipv6_hostname,
                     PartOptions::hostname());
    } else {
      step = compile(pattern.hostname_, "hostname", *processed.hostname, canonicalize_hostname,
                     PartOptions::hostname());
    }
  }
  if (step) {
    step = compile(
        pattern.port_, "port", *processed.port,
        [](std::string_view v) { return canonicalize_port(v); }, defaults);
  }
  PartOptions compile_options = defaults;
  compile_options.ignore_case = options.ignore_case;
  if (step) {
    if (pattern.protocol_.matches_special_scheme()) {
      PartOptions path_options = PartOptions::pathname();
      path_options.ignore_case = options.ignore_case;
      step = compile(pattern.pathname_, "pathname", *processed.pathname, canonicalize_pathname,
                     path_options);
    } else {
      step = compile(pattern.pathname_, "pathname", *processed.pathname,
                     canonicalize_opaque_pathname, compile_options);
    }
  }
  if (step)
    step =
        compile(pattern.search_, "search", *processed.search, canonicalize_search, compile_options);
  if (step)
    step = compile(pattern.hash_, "hash", *processed.hash, canonicalize_hash, compile_options);
  if (!step) return std::unexpected(step.error());
  return pattern;
}

PatternResult<UrlPattern> UrlPattern::create(std::string_view raw_input,
                                             std::optional<std::string_view> base,
                                             Options options) {
  const std::string input = pattern_detail::to_scalar_value_string(raw_input);
  auto init = parse_constructor_string(input);
  if (!init) return std::unexpected(init.error());
  if (!base && !init->protocol) {
    return pattern_fail(UrlPatternErrorKind::base_url_required,
                        "a pattern without a protocol needs a base URL");
  }
  if (base) init->base_url = std::string(*base);
  return create(*init, options);
}

bool UrlPattern::has_regexp_groups() const noexcept {
  for (const Component* c :
       {&protocol_, &username_, &password_, &hostname_, &port_, &pathname_, &search_, &hash_}) {
    if (c->has_regexp_groups()) return true;
  }
  return false;
}

bool UrlPattern::test_components(const std::string_view (&v)[8]) const {
  return protocol_.test(v[0]) && username_.test(v[1]) && password_.test(v[2]) &&
         hostname_.test(v[3]) && port_.test(v[4]) && pathname_.test(v[5]) && search_.test(v[6]) &&
         hash_.test(v[7]);
}

std::optional<UrlPatternResult> UrlPattern::exec_components(
    const std::string_view (&v)[8], std::vector<UrlPatternInput> inputs) const {
  UrlPatternResult result;
  result.inputs = std::move(inputs);
  const Component* components[8] = {&protocol_, &username_, &password_, &hostname_,
                                    &port_,     &pathname_, &search_,   &hash_};
  ComponentResult* targets[8] = {&result.protocol, &result.username, &result.password,
                                 &result.hostname, &result.port,     &result.pathname,
                                 &result.search,   &result.hash};
  for (int i = 0; i < 8; ++i) {
    auto match = components[i]->exec(v[i]);
    if (!match) return std::nullopt;
    *targets[i] = std::move(*match);
  }
  return result;
}

namespace {

struct PartsView {
  UrlParts parts;
  // Views into `parts`, so a PartsView stays where it was made.
  std::string_view values[8];
  explicit PartsView(UrlParts p) : parts(std::move(p)) {
    values[0] = parts.protocol, values[1] = parts.username, values[2] = parts.password;
    values[3] = parts.hostname, values[4] = parts.port, values[5] = parts.pathname;
    values[6] = parts.search, values[7] = parts.hash;
  }
  PartsView(const PartsView&) = delete;
  PartsView& operator=(const PartsView&) = delete;
};

std::optional<UrlParts> parse_input(std::string_view input, std::optional<std::string_view> base) {
  const std::string text = pattern_detail::to_scalar_value_string(input);
  std::optional<std::string> base_text;
  if (base) base_text = pattern_detail::to_scalar_value_string(*base);
  return parse_url_parts(text, base_text);
}

std::optional<UrlParts> process_input(const UrlPatternInit& input) {
  auto processed = process_init(sanitized(input), InitType::url, empty_components());
  if (!processed) return std::nullopt;
  return UrlParts{*processed->protocol, *processed->username, *processed->password,
                  *processed->hostname, *processed->port,     *processed->pathname,
                  *processed->search,   *processed->hash,     false};
}

}  // namespace

bool UrlPattern::test(const Url& url) const {
  // Read the record in place: this runs for every page command, so no copies but the path.
  char port_text[8];
  std::string_view port;
  if (const auto number = url.port_number()) {
    const auto end = std::to_chars(port_text, port_text + sizeof port_text, *number).ptr;
    port = std::string_view(port_text, static_cast<std::size_t>(end - port_text));
  }
  const std::optional<Host>& host = url.host_record();
  const std::string pathname = url.pathname();
  const std::string_view values[8] = {
      url.scheme(),
      url.raw_username(),
      url.raw_password(),
      host ? std::string_view(host->serialized) : std::string_view(),
      port,
      pathname,
      url.query() ? std::string_view(*url.query()) : std::string_view(),
      url.fragment() ? std::string_view(*url.fragment()) : std::string_view(),
  };
  return test_components(values);
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base) const {
  auto parts = parse_input(input, base);
  return parts && test_components(PartsView(std::move(*parts)).values);
}

PatternResult<bool> UrlPattern::test(const UrlPatternInit& input,
                                     std::optional<std::string_view> base) const {
  if (base) {
    return pattern_fail(UrlPatternErrorKind::parser,
                        "a base URL must be given inside the dictionary input");
  }
  auto parts = process_input(input);
  return parts && test_components(PartsView(std::move(*parts)).values);
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base) const {
  auto parts = parse_input(input, base);
  if (!parts) return std::nullopt;
  std::vector<UrlPatternInput> inputs{std::string(input)};
  if (base) inputs.emplace_back(std::string(*base));
  return exec_components(PartsView(std::move(*parts)).values, std::move(inputs));
}

PatternResult<std::optional<UrlPatternResult>> UrlPattern::exec(
    const UrlPatternInit& input, std::optional<std::string_view> base) const {
  if (base) {
    return pattern_fail(UrlPatternErrorKind::parser,
                        "a base URL must be given inside the dictionary input");
  }
  auto parts = process_input(input);
  if (!parts) return std::optional<UrlPatternResult>();
  return exec_components(PartsView(std::move(*parts)).values, {input});
}

PatternResult<UrlPattern> compile_origin_pattern(std::string_view raw_text) {
  const std::string text = pattern_detail::to_scalar_value_string(raw_text);
  auto init = parse_constructor_string(text);
  if (!init) return std::unexpected(init.error());
  if (init->hostname && !init->port) init->port.emplace();
  if (!init->protocol) {
    return pattern_fail(UrlPatternErrorKind::base_url_required,
                        "an origin pattern needs a protocol: no base URL is supplied");
  }
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  return UrlPattern::create(*init, UrlPatternOptions{false});
}

}  // namespace velmo::url
