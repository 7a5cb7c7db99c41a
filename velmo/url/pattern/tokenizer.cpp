#include "velmo/url/pattern/tokenizer.h"

#include <algorithm>
#include <iterator>

#include "velmo/url/pattern/identifier_ranges.h"
#include "velmo/url/pattern/utf8.h"

namespace velmo::url {

namespace {

template <std::size_t N>
bool in_ranges(const pattern_detail::CodePointRange (&ranges)[N], char32_t cp) {
  const auto* it = std::upper_bound(
      std::begin(ranges), std::end(ranges), cp,
      [](char32_t v, const pattern_detail::CodePointRange& r) { return v < r.first; });
  if (it == std::begin(ranges)) return false;
  --it;
  return cp <= it->last;
}

bool is_ascii_alpha(char32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  PatternResult<std::vector<Token>> run() {
    while (index_ < input_.size()) {
      seek_and_get_next(index_);
      if (cp_ == '*') {
        add_default(TokenKind::asterisk);
      } else if (cp_ == '+' || cp_ == '?') {
        add_default(TokenKind::other_modifier);
      } else if (cp_ == '\\') {
        if (next_index_ == input_.size()) {
          if (!error(TokenizerErrorKind::trailing_backslash, next_index_, index_)) return fail();
          continue;
        }
        const std::size_t escaped_index = next_index_;
        get_next();
        add(TokenKind::escaped_char, next_index_, escaped_index, next_index_ - escaped_index);
      } else if (cp_ == '{') {
        add_default(TokenKind::open);
      } else if (cp_ == '}') {
        add_default(TokenKind::close);
      } else if (cp_ == ':') {
        if (!name()) return fail();
      } else if (cp_ == '(') {
        if (!regexp()) return fail();
      } else {
        add_default(TokenKind::character);
      }
    }
    add(TokenKind::end, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  void seek_and_get_next(std::size_t position) {
    next_index_ = position;
    get_next();
  }
  void get_next() {
    const pattern_detail::DecodedCodePoint d = pattern_detail::decode_at(input_, next_index_);
    cp_ = d.value;
    next_index_ += d.length;
  }

  void add(TokenKind kind, std::size_t next_position, std::size_t value_position,
           std::size_t value_length) {
    tokens_.push_back(
        Token{kind, index_, std::string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  void add_default(TokenKind kind) { add(kind, next_index_, index_, next_index_ - index_); }

  // False when the policy is strict: the caller stops with the recorded error.
  bool error(TokenizerErrorKind kind, std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::strict) {
      error_kind_ = kind;
      error_position_ = value_position;
      return false;
    }
    add(TokenKind::invalid_char, next_position, value_position, next_position - value_position);
    return true;
  }

  std::unexpected<UrlPatternError> fail() const {
    std::string message;
    switch (error_kind_) {
      case TokenizerErrorKind::trailing_backslash:
        message = "a backslash at the end of the pattern escapes nothing";
        break;
      case TokenizerErrorKind::invalid_name:
        message = "a ':' must be followed by a group name";
        break;
      case TokenizerErrorKind::invalid_regexp:
        message = "malformed regular-expression group";
        break;
      case TokenizerErrorKind::none: break;
    }
    message += " at position " + std::to_string(error_position_);
    return std::unexpected(UrlPatternError{UrlPatternErrorKind::tokenizer, std::move(message),
                                           error_kind_, error_position_});
  }

  bool name() {
    std::size_t name_position = next_index_;
    const std::size_t name_start = name_position;
    while (name_position < input_.size()) {
      seek_and_get_next(name_position);
      if (!is_valid_name_code_point(cp_, name_position == name_start)) break;
      name_position = next_index_;
    }
    if (name_position <= name_start) {
      return error(TokenizerErrorKind::invalid_name, name_start, index_);
    }
    add(TokenKind::name, name_position, name_start, name_position - name_start);
    return true;
  }

  bool regexp() {
    int depth = 1;
    std::size_t position = next_index_;
    const std::size_t start = position;
    const auto bad = [&] { return error(TokenizerErrorKind::invalid_regexp, start, index_); };
    while (position < input_.size()) {
      seek_and_get_next(position);
      if (cp_ >= 0x80) return bad();
      if (position == start && cp_ == '?') return bad();
      if (cp_ == '\\') {
        if (position == input_.size() - 1) return bad();
        get_next();
        if (cp_ >= 0x80) return bad();
        position = next_index_;
        continue;
      }
      if (cp_ == ')') {
        if (--depth == 0) {
          position = next_index_;
          break;
        }
      } else if (cp_ == '(') {
        ++depth;
        if (position == input_.size() - 1) return bad();
        const std::size_t temporary = next_index_;
        get_next();
        if (cp_ != '?') return bad();
        next_index_ = temporary;
      }
      position = next_index_;
    }
    if (depth != 0) return bad();
    const std::size_t length = position - start - 1;
    if (length == 0) return bad();
    add(TokenKind::regexp, position, start, length);
    return true;
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t cp_ = 0;
  TokenizerErrorKind error_kind_ = TokenizerErrorKind::none;
  std::size_t error_position_ = 0;
};

}  // namespace

bool is_valid_name_code_point(char32_t cp, bool first) noexcept {
  if (cp < 0x80) {
    if (is_ascii_alpha(cp) || cp == '$' || cp == '_') return true;
    return !first && cp >= '0' && cp <= '9';
  }
  if (first) return in_ranges(pattern_detail::kIdStartRanges, cp);
  return cp == 0x200C || cp == 0x200D || in_ranges(pattern_detail::kIdContinueRanges, cp);
}

PatternResult<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace velmo::url
