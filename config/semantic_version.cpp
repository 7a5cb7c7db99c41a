#include "config/semantic_version.h"

#include <limits>

namespace orvanel::config {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }
  char peek() const { return text_[pos_]; }
  std::size_t pos() const { return pos_; }
  void advance() { ++pos_; }

  velmo::Result<std::uint64_t> number(std::string_view what) {
    const std::size_t start = pos_;
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    while (!at_end() && is_digit(peek())) {
      const auto digit = static_cast<std::uint64_t>(peek() - '0');
      if (value > (max - digit) / 10) {
        return error("the " + std::string(what) + " version number is larger than 2^64-1", start);
      }
      value = value * 10 + digit;
      advance();
    }
    if (pos_ == start) return error("expected the " + std::string(what) + " version number", start);
    if (pos_ - start > 1 && text_[start] == '0') {
      return error("leading zero in the " + std::string(what) + " version number", start);
    }
    return value;
  }

  velmo::Result<void> dot_after(std::string_view what) {
    if (at_end())
      return error("expected \".\" after the " + std::string(what) + " version number", pos_);
    if (peek() != '.') {
      return error("unexpected character after the " + std::string(what) + " version number", pos_);
    }
    advance();
    return {};
  }

  // Identifiers separated by "."; numeric ones are checked for leading zeros when asked.
  velmo::Result<std::string> identifiers(std::string_view what, bool numeric_leading_zero_ok) {
    const std::size_t start = pos_;
    for (;;) {
      const std::size_t id_start = pos_;
      bool all_digits = true;
      while (!at_end() && is_identifier_char(peek())) {
        all_digits = all_digits && is_digit(peek());
        advance();
      }
      const std::size_t length = pos_ - id_start;
      if (length == 0) return error("empty identifier in the " + std::string(what), id_start);
      if (!numeric_leading_zero_ok && all_digits && length > 1 && text_[id_start] == '0') {
        return error("leading zero in a numeric " + std::string(what) + " identifier", id_start);
      }
      if (at_end() || peek() != '.') break;
      advance();
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  std::unexpected<velmo::Error> error(std::string message, std::size_t at) const {
    return velmo::fail(velmo::ErrorKind::parse, "invalid version \"" + std::string(text_) +
                                                    "\": " + message + " at " + std::to_string(at));
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

velmo::Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  Reader in(text);
  SemanticVersion version;
  auto major = in.number("major");
  if (!major) return std::unexpected(major.error());
  if (auto dot = in.dot_after("major"); !dot) return std::unexpected(dot.error());
  auto minor = in.number("minor");
  if (!minor) return std::unexpected(minor.error());
  if (auto dot = in.dot_after("minor"); !dot) return std::unexpected(dot.error());
  auto patch = in.number("patch");
  if (!patch) return std::unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;

  if (!in.at_end() && in.peek() == '-') {
    in.advance();
    auto pre = in.identifiers("pre-release", false);
    if (!pre) return std::unexpected(pre.error());
    version.pre_release = std::move(*pre);
  }
  if (!in.at_end() && in.peek() == '+') {
    in.advance();
    auto build = in.identifiers("build metadata", true);
    if (!build) return std::unexpected(build.error());
    version.build_metadata = std::move(*build);
  }
  if (!in.at_end()) return in.error("unexpected character", in.pos());
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre_release.empty()) text += '-' + pre_release;
  if (!build_metadata.empty()) text += '+' + build_metadata;
  return text;
}

}  // namespace orvanel::config
