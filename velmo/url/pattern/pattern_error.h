#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "velmo/diag/error.h"

namespace velmo::url {

enum class UrlPatternErrorKind {
  base_url_required,  // a relative constructor string with no base URL
  tokenizer,          // the strict tokenizer met a malformed piece
  parser,             // the token sequence does not follow the pattern grammar
  url,                // a URL or a component did not survive the URL parser
  regex,              // the regular-expression engine refused the generated expression
};

enum class TokenizerErrorKind {
  none,
  trailing_backslash,  // "\" as the last character
  invalid_name,        // ":" not followed by a name
  invalid_regexp,      // "(" ... ")" malformed, empty, unbalanced or non-ASCII
};

struct UrlPatternError {
  UrlPatternErrorKind kind = UrlPatternErrorKind::parser;
  std::string message;
  TokenizerErrorKind tokenizer_kind = TokenizerErrorKind::none;
  // For tokenizer errors: the byte offset in the text tokenized, which for a URL pattern is
  // the component's own text (the message names the component).
  std::size_t position = 0;

  // The same failure as a general error, for callers that only report it.
  velmo::Error to_error() const;
};

std::string_view to_string(UrlPatternErrorKind kind) noexcept;

// The start of a text quoted in a message: a hostile pattern may be megabytes long.
std::string message_excerpt(std::string_view text);

template <class T>
using PatternResult = std::expected<T, UrlPatternError>;

inline std::unexpected<UrlPatternError> pattern_fail(UrlPatternErrorKind kind,
                                                     std::string message) {
  return std::unexpected(UrlPatternError{kind, std::move(message)});
}

}  // namespace velmo::url
