#include <array>

#include "velmo/url/encoding.h"
#include "velmo/url/url.h"

namespace velmo::url {
namespace detail {
namespace {

using Table = std::array<bool, 256>;

constexpr Table make_table(PercentEncodeSet set) {
  Table t{};
  for (int b = 0; b < 256; ++b) t[b] = b < 0x20 || b > 0x7E;
  auto add = [&t](std::string_view chars) {
    for (char c : chars) t[static_cast<unsigned char>(c)] = true;
  };
  switch (set) {
    case PercentEncodeSet::c0_control: break;
    case PercentEncodeSet::fragment: add(" \"<>`"); break;
    case PercentEncodeSet::query: add(" \"#<>"); break;
    case PercentEncodeSet::special_query: add(" \"#<>'"); break;
    case PercentEncodeSet::path: add(" \"#<>?^`{}"); break;
    case PercentEncodeSet::userinfo: add(" \"#<>?^`{}/:;=@[\\]|"); break;
    case PercentEncodeSet::component: add(" \"#<>?^`{}/:;=@[\\]|$%&+,"); break;
    case PercentEncodeSet::form_urlencoded: add(" \"#<>?^`{}/:;=@[\\]|$%&+,!'()~"); break;
  }
  return t;
}

constexpr std::array<Table, 8> kTables = {
    make_table(PercentEncodeSet::c0_control), make_table(PercentEncodeSet::fragment),
    make_table(PercentEncodeSet::query),      make_table(PercentEncodeSet::special_query),
    make_table(PercentEncodeSet::path),       make_table(PercentEncodeSet::userinfo),
    make_table(PercentEncodeSet::component),  make_table(PercentEncodeSet::form_urlencoded),
};

constexpr char kHex[] = "0123456789ABCDEF";

void append_byte(std::string& out, unsigned char b) {
  const char enc[3] = {'%', kHex[b >> 4], kHex[b & 15]};
  out.append(enc, 3);
}

}  // namespace

int utf8_sequence(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < lo || b > hi) return -k;
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

void append_percent_encoded(std::string& out, std::string_view input, PercentEncodeSet set) {
  const Table& table = kTables[static_cast<size_t>(set)];
  size_t i = 0;
  while (i < input.size()) {
    // Copy the longest run that needs no encoding in one go.
    size_t run = i;
    while (run < input.size() && !table[static_cast<unsigned char>(input[run])]) ++run;
    out.append(input.data() + i, run - i);
    i = run;
    if (i >= input.size()) break;
    const auto b = static_cast<unsigned char>(input[i]);
    if (b < 0x80) {
      append_byte(out, b);
      ++i;
      continue;
    }
    const int n = utf8_sequence(input, i);
    if (n < 0) {
      out.append("%EF%BF%BD");
      i += static_cast<size_t>(-n);
      continue;
    }
    for (int k = 0; k < n; ++k) append_byte(out, static_cast<unsigned char>(input[i + k]));
    i += n;
  }
}

bool needs_no_encoding(std::string_view input, PercentEncodeSet set) {
  const Table& table = kTables[static_cast<size_t>(set)];
  for (char c : input)
    if (table[static_cast<unsigned char>(c)]) return false;
  return true;
}

namespace {

constexpr std::string_view kForbiddenHost{"\0\t\n\r #/:<>?@[\\]^|", 17};

constexpr Table make_forbidden(bool domain) {
  Table t{};
  for (char c : kForbiddenHost) t[static_cast<unsigned char>(c)] = true;
  if (domain) {
    for (int b = 0; b <= 0x1F; ++b) t[b] = true;
    t['%'] = true;
    t[0x7F] = true;
  }
  return t;
}

constexpr Table kForbiddenHostTable = make_forbidden(false);
constexpr Table kForbiddenDomainTable = make_forbidden(true);

}  // namespace

bool is_forbidden_host_code_point(char c) {
  return kForbiddenHostTable[static_cast<unsigned char>(c)];
}

bool is_forbidden_domain_code_point(char c) {
  return kForbiddenDomainTable[static_cast<unsigned char>(c)];
}

}  // namespace detail

std::string percent_encode(std::string_view input, PercentEncodeSet set) {
  std::string out;
  out.reserve(input.size());
  detail::append_percent_encoded(out, input, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (c == '%' && i + 2 < input.size() && detail::is_ascii_hex(input[i + 1]) &&
        detail::is_ascii_hex(input[i + 2])) {
      out.push_back(static_cast<char>(detail::hex_value(input[i + 1]) * 16 +
                                      detail::hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace velmo::url
