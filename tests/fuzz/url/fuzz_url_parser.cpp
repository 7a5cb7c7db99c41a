// Parses arbitrary bytes, alone and against a base, and checks that every serialisation reads back
// as itself. The setters run on a parsed base too, to reach the state-override paths.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velmo/url/url.h"

namespace {

using velmo::url::Url;

void check_stable(const Url& url) {
  const std::string href = url.href();
  const auto again = Url::parse(href);
  if (!again) {
    std::fprintf(stderr, "serialisation does not parse: %s (%s)\n", href.c_str(),
                 again.error().message.c_str());
    std::abort();
  }
  if (again->href() != href) {
    std::fprintf(stderr, "unstable serialisation: %s -> %s\n", href.c_str(), again->href().c_str());
    std::abort();
  }
}

// Each setter must leave a record whose serialisation is as stable as a parsed one.
void run_setters(const Url& url, std::string_view value) {
  using Setter = void (Url::*)(std::string_view);
  static constexpr Setter kSetters[] = {
      &Url::set_protocol, &Url::set_username, &Url::set_password,
      &Url::set_host,     &Url::set_hostname, &Url::set_port,
      &Url::set_pathname, &Url::set_search,   &Url::set_hash,
  };
  Url copy = url;
  for (const Setter setter : kSetters) {
    (copy.*setter)(value);
    check_stable(copy);
    (void)copy.origin();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  static const Url kBases[] = {*Url::parse("https://crm.example.com/a/b?q#f"),
                               *Url::parse("file:///C:/dir/file"), *Url::parse("sc://h/p"),
                               *Url::parse("sc:opaque")};
  for (const Url* base :
       {static_cast<const Url*>(nullptr), &kBases[0], &kBases[1], &kBases[2], &kBases[3]}) {
    const auto url = Url::parse(bytes, base);
    if (url) check_stable(*url);
  }

  // Any state override on any record must fail cleanly or leave something serialisable.
  if (!bytes.empty()) {
    const auto state = static_cast<velmo::url::ParserState>(
        static_cast<unsigned char>(bytes[0]) %
        (static_cast<int>(velmo::url::ParserState::fragment) + 1));
    for (const Url& base : kBases) {
      Url copy = base;
      (void)copy.parse_with_override(bytes.substr(1), state);
      (void)copy.href();
    }
  }

  // "<base>\n<input>": a base drawn from the input itself.
  if (const size_t newline = bytes.find('\n'); newline != std::string_view::npos) {
    const auto base = Url::parse(bytes.substr(0, newline));
    if (base) {
      const std::string_view rest = bytes.substr(newline + 1);
      const auto url = Url::parse(rest, &*base);
      if (url) check_stable(*url);
      run_setters(*base, rest);
    }
  }
  return 0;
}
