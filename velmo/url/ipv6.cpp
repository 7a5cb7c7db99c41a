#include "velmo/url/encoding.h"
#include "velmo/url/host_parsers.h"

namespace velmo::url::detail {
namespace {

std::unexpected<UrlError> invalid(const char* why) {
  return std::unexpected(UrlError{why});
}

}  // namespace

std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  size_t piece = 0;
  int compress = -1;
  size_t p = 0;
  const size_t n = input.size();
  auto at = [&](size_t i) { return i < n ? input[i] : '\0'; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return invalid("IPv6 address begins with a single colon");
    p += 2;
    compress = static_cast<int>(++piece);
  }
  while (p < n) {
    if (piece == 8) return invalid("IPv6 address has too many pieces");
    if (input[p] == ':') {
      if (compress != -1) return invalid("IPv6 address compressed more than once");
      ++p;
      compress = static_cast<int>(++piece);
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && p < n && is_ascii_hex(input[p])) {
      value = value * 16 + hex_value(input[p]);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return invalid("IPv6 address has an empty IPv4 part");
      p -= length;
      if (piece > 6) return invalid("IPv6 address has too many pieces before its IPv4 part");
      int numbers_seen = 0;
      while (p < n) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return invalid("IPv6 address has a malformed IPv4 part");
          }
        }
        if (!is_ascii_digit(at(p))) return invalid("IPv6 address has a malformed IPv4 part");
        while (is_ascii_digit(at(p))) {
          const int number = input[p] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return invalid("IPv6 address has an IPv4 part with a leading zero");
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return invalid("IPv6 address has an IPv4 part out of range");
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return invalid("IPv6 address has too few IPv4 parts");
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (p >= n) return invalid("IPv6 address ends in a colon");
    } else if (p < n) {
      return invalid("IPv6 address has an invalid code point");
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress != -1) {
    size_t swaps = piece - static_cast<size_t>(compress);
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[static_cast<size_t>(compress) + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return invalid("IPv6 address has too few pieces");
  }
  return address;
}

void serialize_ipv6(std::string& out, const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is compressed.
  int best = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 15;
      if (d != 0 || started || shift == 0) {
        out += kHex[d];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
}

}  // namespace velmo::url::detail
