/*
 * Splits a constructor string into component texts with a state machine over its tokens. run()
 * walks the tokens and, at a delimiter, change_state() stores the text since component_start_ and
 * begins the next component. Where a stretch can be told apart only by what follows it, the parser
 * reads ahead, then rewinds and reads it again in the right state. Tokens inside a group are
 * passed over, so delimiters there split nothing. The stored texts are still pattern text, cut
 * straight from the input.
 */
#include "velmo/url/pattern/constructor_parser.h"

#include <vector>

#include "velmo/url/pattern/canonicalize.h"
#include "velmo/url/pattern/component.h"
#include "velmo/url/pattern/tokenizer.h"

namespace velmo::url {

namespace {

// init and authority are look-ahead states with no text of their own. init lasts until a ":" or
// the end shows whether a protocol comes first, authority until it is clear whether a username or
// a hostname does.
enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done,
};

class ConstructorParser {
 public:
  ConstructorParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  PatternResult<UrlPatternInit> run() {
    while (index_ < tokens_.size()) {
      // rewind() and change_state() set this to 0, so the token they land on is read in the new
      // state instead of being stepped over.
      increment_ = 1;
      if (tokens_[index_].kind == TokenKind::end) {
        // No ":" turned up outside a group, so there is no protocol and the first token decides:
        // "#" makes the whole string a hash, "?" a search, anything else a pathname.
        if (state_ == State::init) {
          rewind();
          if (is_hash_prefix()) {
            change_state(State::hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else {
            change_state(State::pathname, 0);
          }
          index_ += increment_;
          continue;
        }
        if (state_ == State::authority) {
          rewind_and_set(State::hostname);
          index_ += increment_;
          continue;
        }
        change_state(State::done, 0);
        break;
      }
      if (tokens_[index_].kind == TokenKind::open) {
        ++group_depth_;
        index_ += increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (tokens_[index_].kind == TokenKind::close) {
          --group_depth_;
        } else {
          index_ += increment_;
          continue;
        }
      }
      switch (state_) {
        case State::init:
          if (is_char(index_, ":")) rewind_and_set(State::protocol);
          break;
        case State::protocol:
          if (is_char(index_, ":")) {
            auto special = protocol_is_special();
            if (!special) return std::unexpected(special.error());
            special_scheme_ = *special;
            // "//" after the colon means an authority follows. Without it, a special scheme still
            // gets one, while another scheme goes straight to the pathname, so "foo:/x" has the
            // pathname "/x".
            State next = State::pathname;
            std::size_t skip = 1;
            if (is_char(index_ + 1, "/") && is_char(index_ + 2, "/")) {
              next = State::authority;
              skip = 3;
            } else if (special_scheme_) {
              next = State::authority;
            }
            change_state(next, skip);
          }
          break;
        case State::authority:
          if (is_char(index_, "@")) {
            rewind_and_set(State::username);
          } else if (is_char(index_, "/") || is_search_prefix() || is_hash_prefix()) {
            rewind_and_set(State::hostname);
          }
          break;
        case State::username:
          if (is_char(index_, ":")) {
            change_state(State::password, 1);
          } else if (is_char(index_, "@")) {
            change_state(State::hostname, 1);
          }
          break;
        case State::password:
          if (is_char(index_, "@")) change_state(State::hostname, 1);
          break;
        case State::hostname:
          if (is_char(index_, "[")) {
            // Colons between brackets belong to an IPv6 address; the depth keeps them from
            // starting the port.
            ++ipv6_depth_;
          } else if (is_char(index_, "]")) {
            --ipv6_depth_;
          } else if (is_char(index_, ":") && ipv6_depth_ == 0) {
            change_state(State::port, 1);
          } else if (is_char(index_, "/")) {
            change_state(State::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::port:
          if (is_char(index_, "/")) {
            change_state(State::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::pathname:
          if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::search:
          if (is_hash_prefix()) change_state(State::hash, 1);
          break;
        case State::hash:
        case State::done: break;
      }
      index_ += increment_;
    }
    // A hostname without a port gets an empty port text, which is not the same as an unset one.
    if (result_.hostname && !result_.port) result_.port.emplace();
    return std::move(result_);
  }

 private:
  // Past the end the last token stands in, so looking two tokens beyond a ":" stays in range.
  // tokens_ must not be empty.
  const Token& safe_token(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  // A token that stands for its own text: not a pattern syntax token.
  bool is_char(std::size_t index, std::string_view value) const {
    const Token& t = safe_token(index);
    if (t.value != value) return false;
    return t.kind == TokenKind::character || t.kind == TokenKind::escaped_char ||
           t.kind == TokenKind::invalid_char;
  }

  bool is_search_prefix() const {
    if (is_char(index_, "?")) return true;
    // Here "?" came as a syntax token. It starts the search only where it has nothing to modify,
    // at the very start or after a token that is no group or wildcard.
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    const TokenKind previous = safe_token(index_ - 1).kind;
    // After a group, "?" is its modifier.
    return !(previous == TokenKind::name || previous == TokenKind::regexp ||
             previous == TokenKind::close || previous == TokenKind::asterisk);
  }
  bool is_hash_prefix() const { return is_char(index_, "#"); }

  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set(State state) {
    rewind();
    state_ = state;
  }

  std::string component_string() const {
    // Token indexes are offsets into input_. The text runs up to the current token but leaves it
    // out, so the delimiter is not stored.
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[index_].index;
    return std::string(input_.substr(start, end > start ? end - start : 0));
  }

  std::optional<std::string>* slot(State state) {
    switch (state) {
      case State::protocol: return &result_.protocol;
      case State::username: return &result_.username;
      case State::password: return &result_.password;
      case State::hostname: return &result_.hostname;
      case State::port: return &result_.port;
      case State::pathname: return &result_.pathname;
      case State::search: return &result_.search;
      case State::hash: return &result_.hash;
      default: return nullptr;
    }
  }

  void change_state(State next, std::size_t skip) {
    // Store the text before index_ moves, because component_string() measures up to the current
    // token.
    if (auto* target = slot(state_)) *target = component_string();
    if (state_ != State::init && next != State::done) {
      const bool before_host = state_ == State::protocol || state_ == State::authority ||
                               state_ == State::username || state_ == State::password;
      const bool before_path = before_host || state_ == State::hostname || state_ == State::port;
      const bool before_search = before_path || state_ == State::pathname;
      if (before_host &&
          (next == State::port || next == State::pathname || next == State::search ||
           next == State::hash) &&
          !result_.hostname) {
        result_.hostname.emplace();
      }
      if (before_path && (next == State::search || next == State::hash) && !result_.pathname) {
        result_.pathname = special_scheme_ ? "/" : "";
      }
      if (before_search && next == State::hash && !result_.search) result_.search.emplace();
    }
    state_ = next;
    index_ += skip;
    component_start_ = index_;
    increment_ = 0;
  }

  PatternResult<bool> protocol_is_special() {
    // The protocol may itself be a pattern, so it is compiled and tried against the scheme names
    // rather than compared: "http{s}?" counts as special because it matches "http". index_ must
    // still be on the ":".
    auto component =
        Component::compile(component_string(), canonicalize_protocol, PartOptions::defaults());
    if (!component) return std::unexpected(component.error());
    return component->matches_special_scheme();
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t index_ = 0;
  std::size_t increment_ = 1;
  int group_depth_ = 0;
  int ipv6_depth_ = 0;
  bool special_scheme_ = false;
  State state_ = State::init;
};

}  // namespace

PatternResult<UrlPatternInit> parse_constructor_string(std::string_view input) {
  auto tokens = tokenize(input, TokenizePolicy::lenient);
  if (!tokens) return std::unexpected(tokens.error());
  return ConstructorParser(input, std::move(*tokens)).run();
}

}  // namespace velmo::url
