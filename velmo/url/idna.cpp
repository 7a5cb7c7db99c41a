#include <idn2.h>

#include <memory>

#include "velmo/url/encoding.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace {

struct Idn2Free {
  void operator()(uint8_t* p) const { idn2_free(p); }
};
using Idn2String = std::unique_ptr<uint8_t, Idn2Free>;

std::unexpected<UrlError> invalid(std::string why) {
  return std::unexpected(UrlError{std::move(why)});
}

bool starts_with_ace_prefix(std::string_view label) {
  return label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

// An ASCII domain is only lowercased: its "xn--" labels are taken as written rather than
// decoded and checked.
bool is_ascii(std::string_view domain) {
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The label separators that the mapping turns into U+002E: U+3002, U+FF0E, U+FF61.
size_t separator_length(std::string_view s, size_t i) {
  if (s[i] == '.') return 1;
  if (s.compare(i, 3, "\xE3\x80\x82") == 0 || s.compare(i, 3, "\xEF\xBC\x8E") == 0 ||
      s.compare(i, 3, "\xEF\xBD\xA1") == 0)
    return 3;
  return 0;
}

struct Conversion {
  int code = IDN2_OK;
  std::string ascii;
};

Conversion convert(const std::string& domain, int flags) {
  uint8_t* raw = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(domain.c_str()), &raw, flags);
  Idn2String out(raw);
  if (rc != IDN2_OK) return {rc, {}};
  return {IDN2_OK, std::string(reinterpret_cast<const char*>(out.get()))};
}

std::expected<std::string, UrlError> to_ascii_whole(const std::string& domain, int flags) {
  Conversion c = convert(domain, flags);
  if (c.code != IDN2_OK) return invalid(std::string("invalid domain: ") + idn2_strerror(c.code));
  return std::move(c.ascii);
}

// Failures that belong to one label, or to the whole name's length, and that the conversion
// reports even where the standard turns the check off (DNS lengths, hyphen placement).
bool is_per_label_failure(int code) {
  switch (code) {
    case IDN2_TOO_BIG_DOMAIN:
    case IDN2_TOO_BIG_LABEL:
    case IDN2_PUNYCODE_BIG_OUTPUT:
    case IDN2_2HYPHEN:
    case IDN2_HYPHEN_STARTEND: return true;
    default: return false;
  }
}

// After such a failure the name goes label by label, so that ASCII labels, which need no
// conversion, are not refused for what the conversion checks on them.
std::expected<std::string, UrlError> to_ascii_labels(std::string_view domain, int flags) {
  std::string result;
  size_t start = 0;
  for (size_t i = 0; i <= domain.size();) {
    const size_t sep = i < domain.size() ? separator_length(domain, i) : 1;
    if (sep == 0) {
      ++i;
      continue;
    }
    const std::string_view label = domain.substr(start, i - start);
    if (start > 0) result += '.';
    if (!label.empty()) {
      bool ascii = true;
      for (char c : label) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii && !starts_with_ace_prefix(label)) {
        for (char c : label) result += detail::to_lower(c);
      } else {
        auto converted = to_ascii_whole(std::string(label), flags);
        if (!converted) return std::unexpected(converted.error());
        result += *converted;
      }
    }
    i += sep;
    start = i;
  }
  return result;
}

}  // namespace

std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (!be_strict && is_ascii(domain)) {
    result.resize(domain.size());
    bool forbidden = false;
    for (size_t i = 0; i < domain.size(); ++i) {
      result[i] = detail::to_lower(domain[i]);
      forbidden = forbidden || detail::is_forbidden_domain_code_point(domain[i]);
    }
    if (!forbidden && !result.empty()) return result;
  } else {
    if (!detail::is_valid_utf8(domain)) return invalid("domain is not valid UTF-8");
    if (domain.find('\0') != std::string_view::npos) return invalid("domain holds a NUL");
    int flags = IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT;
    if (be_strict) flags |= IDN2_USE_STD3_ASCII_RULES;
    Conversion whole = convert(std::string(domain), flags);
    if (!be_strict && is_per_label_failure(whole.code)) {
      auto by_labels = to_ascii_labels(domain, flags);
      if (!by_labels) return std::unexpected(by_labels.error());
      result = std::move(*by_labels);
    } else if (whole.code != IDN2_OK) {
      return invalid(std::string("invalid domain: ") + idn2_strerror(whole.code));
    } else {
      result = std::move(whole.ascii);
    }
  }
  if (result.empty()) return invalid("empty domain");
  for (char c : result)
    if (detail::is_forbidden_domain_code_point(c))
      return invalid(std::string("forbidden code point in domain: '") + c + "'");
  return result;
}

}  // namespace velmo::url
