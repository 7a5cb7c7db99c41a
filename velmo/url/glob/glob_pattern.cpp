#include "velmo/url/glob/glob_pattern.h"

#include <algorithm>

#include "velmo/text/utf8.h"
#include "velmo/url/glob/utf8_decode.h"

namespace velmo::url {
namespace {

constexpr std::string_view kBadWildcard = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kBadRecursive = "recursive wildcards must form a single path component";
constexpr std::string_view kBadRange = "invalid range pattern";

bool is_separator(char32_t c) noexcept {
  return c == U'/' || c == U'\\';
}

bool same_char(char32_t a, char32_t b) noexcept {
  return a == b || (is_separator(a) && is_separator(b));
}

std::unexpected<GlobError> glob_fail(std::size_t position, std::string_view message) {
  return std::unexpected(GlobError{position, std::string(message)});
}

std::vector<GlobPattern::Range> read_members(std::u32string_view members) {
  std::vector<GlobPattern::Range> out;
  for (std::size_t k = 0; k < members.size();) {
    if (k + 2 < members.size() && members[k + 1] == U'-') {
      out.push_back({members[k], members[k + 2]});
      k += 3;
    } else {
      out.push_back({members[k], members[k]});
      ++k;
    }
  }
  return out;
}

bool class_contains(const std::vector<GlobPattern::Range>& members, char32_t c) noexcept {
  return std::ranges::any_of(members, [c](const GlobPattern::Range& r) {
    return r.first == r.last ? same_char(r.first, c) : (r.first <= c && c <= r.last);
  });
}

bool matches_one(const GlobPattern::Token& token, char32_t c) noexcept {
  using Kind = GlobPattern::TokenKind;
  switch (token.kind) {
    case Kind::literal: return same_char(token.ch, c);
    case Kind::any_char: return true;
    case Kind::char_class: return class_contains(token.members, c);
    case Kind::negated_class: return !class_contains(token.members, c);
    case Kind::any_run:
    case Kind::recursive_run: break;
  }
  return false;
}

}  // namespace

std::expected<GlobPattern, GlobError> GlobPattern::parse(std::string_view text) {
  std::size_t bad_at = 0;
  const auto decoded = glob_detail::decode_utf8(text, &bad_at);
  if (!decoded) return glob_fail(bad_at, "pattern is not valid UTF-8");
  const std::u32string_view c = *decoded;
  const std::size_t n = c.size();

  GlobPattern pattern;
  pattern.source_ = std::string(text);
  auto& tokens = pattern.tokens_;
  tokens.reserve(n);  // never more tokens than characters

  for (std::size_t i = 0; i < n;) {
    switch (c[i]) {
      case U'?':
        tokens.push_back({TokenKind::any_char});
        ++i;
        break;
      case U'*': {
        std::size_t j = i;
        while (j < n && c[j] == U'*') ++j;
        const std::size_t count = j - i;
        if (count == 1) {
          tokens.push_back({TokenKind::any_run});
          i = j;
          break;
        }
        if (count > 2) return glob_fail(i + 2, kBadWildcard);
        if (i != 0 && !is_separator(c[i - 1])) return glob_fail(i - 1, kBadRecursive);
        if (j < n) {
          if (!is_separator(c[j])) return glob_fail(j, kBadRecursive);
          ++j;  // the separator belongs to the run
        }
        if (!(tokens.size() >= 2 && tokens.back().kind == TokenKind::recursive_run)) {
          tokens.push_back({TokenKind::recursive_run});
        }
        i = j;
        break;
      }
      case U'[': {
        const std::size_t left = n - i;
        std::size_t open = 0;  // first member
        TokenKind kind{};
        if (left >= 4 && c[i + 1] == U'!') {
          open = i + 2;
          kind = TokenKind::negated_class;
        } else if (left >= 3 && c[i + 1] != U'!') {
          open = i + 1;
          kind = TokenKind::char_class;
        } else {
          return glob_fail(i, kBadRange);
        }
        // The search starts one past the first member, so a leading "]" is a member.
        const std::size_t close = c.find(U']', open + 1);
        if (close == std::u32string_view::npos) return glob_fail(i, kBadRange);
        tokens.push_back({kind, 0, read_members(c.substr(open, close - open))});
        i = close + 1;
        break;
      }
      default:
        tokens.push_back({TokenKind::literal, c[i]});
        ++i;
        break;
    }
  }
  return pattern;
}

bool GlobPattern::matches(std::string_view text) const {
  // Literal-only patterns (the usual label) compare in place without allocating.
  if (std::ranges::all_of(tokens_, [](const Token& t) { return t.kind == TokenKind::literal; })) {
    std::size_t pos = 0;
    for (const Token& token : tokens_) {
      if (pos >= text.size()) return false;
      const auto cp = velmo::text::next_code_point(text, pos);
      if (!cp || !same_char(token.ch, *cp)) return false;
    }
    return pos == text.size();
  }

  const auto decoded = glob_detail::decode_utf8(text);
  if (!decoded) return false;
  const std::u32string_view c = *decoded;
  const std::size_t n = c.size();

  // next[p]: tokens after the current one match c[p..]. Filled from the last token back, so the
  // cost is tokens × characters whatever the number of wildcards.
  std::vector<char> next(n + 1, 0);
  std::vector<char> here(n + 1, 0);
  next[n] = 1;
  for (std::size_t t = tokens_.size(); t-- > 0;) {
    const Token& token = tokens_[t];
    switch (token.kind) {
      case TokenKind::any_run:
        here[n] = next[n];
        for (std::size_t p = n; p-- > 0;) here[p] = next[p] || here[p + 1];
        break;
      case TokenKind::recursive_run:
        if (t + 1 == tokens_.size()) {
          std::ranges::fill(here, 1);
        } else {
          // Stop points: where the run starts, just after any separator, and the end of the label.
          char after_separator = 0;
          here[n] = next[n];
          for (std::size_t p = n; p-- > 0;) {
            if (is_separator(c[p]) && next[p + 1]) after_separator = 1;
            here[p] = next[p] || next[n] || after_separator;
          }
        }
        break;
      default:
        here[n] = 0;
        for (std::size_t p = 0; p < n; ++p) here[p] = next[p + 1] && matches_one(token, c[p]);
        break;
    }
    std::swap(here, next);
  }
  return next[0] != 0;
}

Error to_error(const GlobError& error) {
  return Error::make(ErrorKind::parse,
                     error.message + " at character " + std::to_string(error.position));
}

}  // namespace velmo::url
