#include "velmo/core/context.h"

#include "velmo/url/url.h"

namespace velmo {

const std::string& base_address(const Context& context) {
  return context.development_build ? context.development_address : context.front_end_address;
}

Result<std::string> resolve_window_address(const WindowAddress& address, const std::string& base) {
  if (const auto* external = std::get_if<ExternalAddress>(&address)) {
    auto parsed = url::Url::parse(external->url);
    if (!parsed) {
      return fail(ErrorKind::parse, "invalid window address `" + external->url + "`");
    }
    return parsed->href();
  }
  const auto& path = std::get<AppAddress>(address).path;
  auto base_url = url::Url::parse(base);
  if (!base_url) return fail(ErrorKind::parse, "invalid base address `" + base + "`");
  if (path == "index.html") return base_url->href();
  auto joined = url::Url::parse(path, &*base_url);
  if (!joined) {
    return fail(ErrorKind::parse, "cannot resolve `" + path + "` against `" + base + "`");
  }
  return joined->href();
}

}  // namespace velmo
