// UTS #46 processing through ICU, which the system web view loads anyway.

#include <algorithm>
#include <climits>
#include <memory>

#include "velmo/platform/icu_idna.h"
#include "velmo/url/idna.h"

namespace velmo::url::detail {
namespace {

const platform::IcuIdna& icu() {
  return *platform::icu_idna().functions;
}

struct UidnaClose {
  void operator()(UIDNA* idna) const { icu().close(idna); }
};

// ICU reports these whatever the options; the URL Standard turns off the checks they belong to
// (CheckHyphens, VerifyDnsLength), and empty labels fall under the DNS lengths too.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct Processor {
  std::unique_ptr<UIDNA, UidnaClose> idna;
  UErrorCode open_error = U_ZERO_ERROR;
};

// The instance is immutable once open, so every thread shares it.
const Processor& processor() {
  static const Processor instance = [] {
    Processor p;
    if (!platform::icu_idna().functions) return p;
    p.idna.reset(icu().open_uts46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &p.open_error));
    if (U_FAILURE(p.open_error)) p.idna.reset();
    return p;
  }();
  return instance;
}

const char* describe(uint32_t errors) {
  struct Reason {
    uint32_t bit;
    const char* text;
  };
  static constexpr Reason kReasons[] = {
      {UIDNA_ERROR_DISALLOWED, "a code point that domains may not hold"},
      {UIDNA_ERROR_PUNYCODE, "an \"xn--\" label that is not valid Punycode"},
      {UIDNA_ERROR_INVALID_ACE_LABEL, "an \"xn--\" label that does not decode to a valid label"},
      {UIDNA_ERROR_LEADING_COMBINING_MARK, "a label that begins with a combining mark"},
      {UIDNA_ERROR_BIDI, "a label that breaks the bidirectional rules"},
      {UIDNA_ERROR_CONTEXTJ, "a joiner out of its context"},
      {UIDNA_ERROR_LABEL_HAS_DOT, "a label that holds a full stop"},
  };
  for (const Reason& r : kReasons)
    if (errors & r.bit) return r.text;
  return "a label that is not valid";
}

struct Converted {
  std::string text;
  uint32_t errors;
};

using ConvertFn = int32_t(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                          UErrorCode*);

std::expected<Converted, UrlError> convert(const UIDNA* idna, ConvertFn* fn,
                                           std::string_view name) {
  // Room for the usual case; the mapping and Punycode may need more, which ICU then tells.
  std::string out(name.size() * 2 + 16, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const auto run = [&] {
    return fn(idna, name.data(), static_cast<int32_t>(name.size()), out.data(),
              static_cast<int32_t>(out.size()), &info, &status);
  };
  int32_t length = run();
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(length), '\0');
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = run();
  }
  if (U_FAILURE(status))
    return std::unexpected(
        UrlError{std::string("international domain name refused: ") + icu().error_name(status)});
  out.resize(static_cast<size_t>(length));
  return Converted{std::move(out), info.errors};
}

// UTS #46 refuses a label that begins with "xn--" once decoded; ICU 72 reports it only as
// hyphens in the third and fourth place, which the standard's options ignore.
bool decodes_to_ace_prefix(const UIDNA* idna, std::string_view ascii) {
  const auto unicode = convert(idna, icu().name_to_unicode_utf8, ascii);
  if (!unicode) return true;
  const std::string_view text = unicode->text;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('.', start), text.size());
    if (text.substr(start, end - start).starts_with("xn--")) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::expected<std::string, UrlError> uts46_to_ascii(std::string_view domain) {
  if (const auto lookup = platform::icu_idna(); !lookup.functions)
    return std::unexpected(UrlError{std::string("international domain names unavailable: ") +
                                    std::string(lookup.missing_reason)});
  const Processor& p = processor();
  if (!p.idna)
    return std::unexpected(UrlError{std::string("international domain names unavailable: ") +
                                    icu().error_name(p.open_error)});
  if (domain.size() > INT32_MAX / 4) return std::unexpected(UrlError{"domain too long"});

  auto ascii = convert(p.idna.get(), icu().name_to_ascii_utf8, domain);
  if (!ascii) return std::unexpected(ascii.error());
  if (const uint32_t errors = ascii->errors & ~kIgnoredErrors; errors != 0)
    return std::unexpected(UrlError{std::string("invalid domain: ") + describe(errors)});
  if ((ascii->errors & UIDNA_ERROR_HYPHEN_3_4) && decodes_to_ace_prefix(p.idna.get(), ascii->text))
    return std::unexpected(UrlError{"invalid domain: an \"xn--\" label that decodes to another"});
  return std::move(ascii->text);
}

}  // namespace velmo::url::detail
