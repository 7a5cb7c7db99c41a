/*
 * Turns a pattern string into the ordered list of parts that describe it, by tokenising it
 * strictly and reading the tokens in one left-to-right pass. Plain text gathers in a pending
 * buffer and is encoded as a whole when a group or the end is reached, so neighbouring characters
 * form one fixed part. Groups pass through add_part, which picks the kind, gives a unique name and
 * encodes the prefix and suffix. A tokenizer, encoder or syntax error stops the parse and is
 * returned.
 */
#include "velmo/url/pattern/part_parser.h"

#include <algorithm>
#include <unordered_set>

#include "velmo/url/pattern/regex_text.h"
#include "velmo/url/pattern/tokenizer.h"

namespace velmo::url {

std::string_view modifier_text(PartModifier modifier) noexcept {
  switch (modifier) {
    case PartModifier::none: return "";
    case PartModifier::optional: return "?";
    case PartModifier::zero_or_more: return "*";
    case PartModifier::one_or_more: return "+";
  }
  return "";
}

namespace {

// Good for one run: run() moves the parts out and leaves the tokens consumed. The encoder is held
// by reference and must outlive the parser.
class PartParser {
 public:
  PartParser(std::vector<Token> tokens, const PartOptions& options, const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        encode_(encode),
        segment_wildcard_(segment_wildcard_regexp(options)),
        prefix_code_point_(options.prefix) {}

  PatternResult<std::vector<Part>> run() {
    while (index_ < tokens_.size()) {
      // For "/:id(\d+)" these three reads take "/", "id" and "\d+" in one pass, so the character
      // can serve as the group's prefix.
      const Token* char_token = try_consume(TokenKind::character);
      const Token* name_token = try_consume(TokenKind::name);
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard != nullptr) {
        std::string prefix = char_token != nullptr ? char_token->value : std::string();
        // Only the configured prefix belongs to the group. With pathname options "/:id" keeps "/"
        // as its prefix, while in "-:id" the "-" becomes fixed text before the group.
        if (!prefix.empty() && prefix != prefix_code_point_) {
          pending_ += prefix;
          prefix.clear();
        }
        if (auto r = flush_pending(); !r) return std::unexpected(r.error());
        const Token* modifier = try_consume_modifier();
        if (auto r = add_part(prefix, name_token, regexp_or_wildcard, "", modifier); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      const Token* fixed = char_token;
      if (fixed == nullptr) fixed = try_consume(TokenKind::escaped_char);
      if (fixed != nullptr) {
        pending_ += fixed->value;
        continue;
      }
      // Nothing is flushed here, so braces without a name, regexp or modifier melt into their
      // surroundings: "a{b}c" gives one fixed part for "abc". Groups do not nest, as an inner '{'
      // is neither text nor the '}' expected below.
      if (try_consume(TokenKind::open) != nullptr) {
        std::string prefix = consume_text();
        const Token* inner_name = try_consume(TokenKind::name);
        const Token* inner_regexp = try_consume_regexp_or_wildcard(inner_name);
        std::string suffix = consume_text();
        if (try_consume(TokenKind::close) == nullptr) return unexpected_token("'}'");
        const Token* modifier = try_consume_modifier();
        if (auto r = add_part(prefix, inner_name, inner_regexp, suffix, modifier); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      // No other construct fits, so only the end token is acceptable; a stray '}' or modifier is
      // an error.
      if (auto r = flush_pending(); !r) return std::unexpected(r.error());
      if (try_consume(TokenKind::end) == nullptr) return unexpected_token("the end of the pattern");
    }
    return std::move(parts_);
  }

 private:
  // Returned pointers stay valid because tokens_ is not changed after construction.
  const Token* try_consume(TokenKind kind) {
    if (index_ >= tokens_.size() || tokens_[index_].kind != kind) return nullptr;
    return &tokens_[index_++];
  }
  // An asterisk is a wildcard only when no name or regexp precedes it. In ":id*" it is left for
  // try_consume_modifier, and in "**" the first is the wildcard and the second its modifier.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenKind::regexp);
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenKind::asterisk);
    return token;
  }
  const Token* try_consume_modifier() {
    if (const Token* t = try_consume(TokenKind::other_modifier)) return t;
    return try_consume(TokenKind::asterisk);
  }
  std::string consume_text() {
    std::string result;
    for (;;) {
      const Token* t = try_consume(TokenKind::character);
      if (t == nullptr) t = try_consume(TokenKind::escaped_char);
      if (t == nullptr) return result;
      result += t->value;
    }
  }

  // The index is clamped because the last token may already be consumed. The list must not be
  // empty, which holds as run() calls this only inside its loop.
  std::unexpected<UrlPatternError> unexpected_token(std::string_view wanted) const {
    const Token& t = tokens_[std::min(index_, tokens_.size() - 1)];
    std::string message =
        "expected " + std::string(wanted) + " at position " + std::to_string(t.index);
    if (t.kind != TokenKind::end) message += ", found '" + message_excerpt(t.value) + "'";
    return pattern_fail(UrlPatternErrorKind::parser, std::move(message));
  }

  PatternResult<void> flush_pending() {
    if (pending_.empty()) return {};
    auto encoded = encode_(pending_);
    if (!encoded) return std::unexpected(encoded.error());
    pending_.clear();
    parts_.push_back(Part{PartKind::fixed_text, std::move(*encoded), PartModifier::none});
    return {};
  }

  PatternResult<void> add_part(std::string_view prefix, const Token* name_token,
                               const Token* regexp_or_wildcard, std::string_view suffix,
                               const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?")
        modifier = PartModifier::optional;
      else if (modifier_token->value == "*")
        modifier = PartModifier::zero_or_more;
      else if (modifier_token->value == "+")
        modifier = PartModifier::one_or_more;
    }
    if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == PartModifier::none) {
      pending_ += prefix;
      return {};
    }
    if (auto r = flush_pending(); !r) return r;
    if (name_token == nullptr && regexp_or_wildcard == nullptr) {
      // A "{text}" group with a modifier; a suffix cannot occur here.
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return std::unexpected(encoded.error());
      parts_.push_back(Part{PartKind::fixed_text, std::move(*encoded), modifier});
      return {};
    }
    std::string regexp_value;
    if (regexp_or_wildcard == nullptr) {
      regexp_value = segment_wildcard_;
    } else if (regexp_or_wildcard->kind == TokenKind::asterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = regexp_or_wildcard->value;
    }
    // The kind is decided by comparing text, so a regexp typed out exactly as a wildcard's becomes
    // that wildcard and carries no value.
    PartKind kind = PartKind::regexp;
    if (regexp_value == segment_wildcard_) {
      kind = PartKind::segment_wildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      kind = PartKind::full_wildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else {
      name = std::to_string(next_numeric_name_++);
    }
    if (!names_.insert(name).second) {
      return pattern_fail(UrlPatternErrorKind::parser, "duplicate group name '" + name + "'");
    }
    // The regexp stays as written and only the text around it is encoded. The encoder is called
    // even for an empty prefix or suffix, so it must accept empty input.
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return std::unexpected(encoded_prefix.error());
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return std::unexpected(encoded_suffix.error());
    parts_.push_back(Part{kind, std::move(regexp_value), modifier, std::move(name),
                          std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
  }

  std::vector<Token> tokens_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_;
  std::string prefix_code_point_;
  std::vector<Part> parts_;
  std::unordered_set<std::string> names_;
  // Raw text not yet encoded; it must be flushed before a group is added, or the parts would be
  // out of order.
  std::string pending_;
  std::size_t index_ = 0;
  unsigned next_numeric_name_ = 0;
};

}  // namespace

PatternResult<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                      const PartOptions& options,
                                                      const EncodingCallback& encode) {
  auto tokens = tokenize(input, TokenizePolicy::strict);
  if (!tokens) return std::unexpected(tokens.error());
  return PartParser(std::move(*tokens), options, encode).run();
}

}  // namespace velmo::url
