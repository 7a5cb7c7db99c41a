/*
 * Turns one page message into its list of requests. decode_message has message_body check the key
 * and the bound, then looks at the first character that is not white space: '[' sends the body
 * through batch_elements, anything else goes whole to decode_request_body. batch_elements only
 * finds where elements end; its views point into the caller's text, which must outlive them. The
 * first element that fails to decode refuses the whole message.
 */
#include "velmo/ipc/request_batch.h"

#include <string>

namespace velmo::ipc {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_blank(std::string_view text) {
  for (char c : text) {
    if (!is_space(c)) return false;
  }
  return true;
}

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

}  // namespace

Result<std::vector<std::string_view>> batch_elements(std::string_view body) {
  const auto not_array = [] { return invalid_request("a batch must be a JSON array of requests"); };
  std::size_t at = skip_space(body, 0);
  if (at == body.size() || body[at] != '[') return not_array();
  std::vector<std::string_view> elements;
  std::size_t start = ++at;
  std::size_t depth = 0;
  bool in_string = false;
  for (; at < body.size(); ++at) {
    const char c = body[at];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so the inner quote of "a\",b" does not end the string
        // and expose its comma.
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // Bracket kinds are not matched: "[{]]" yields the element "{]", left for
      // decode_request_body to refuse.
      ++depth;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    } else if (c == '}') {
      return not_array();
    } else if (c == ',' || c == ']') {
      if (depth > 0) continue;
      const std::string_view element = body.substr(start, at - start);
      if (is_blank(element)) {
        // "[ ]" ends here; "[1,]" and "[,1]" are refused as malformed instead.
        if (c == ']' && elements.empty()) return invalid_request("a batch holds no call");
        return not_array();
      }
      // Tested before the push, so 256 calls pass and the 257th is refused without scanning
      // further.
      if (elements.size() == max_batch_calls) {
        return invalid_request("a batch holds more than " + std::to_string(max_batch_calls) +
                               " calls");
      }
      elements.push_back(element);
      start = at + 1;
      if (c == ']') {
        if (skip_space(body, start) != body.size()) return not_array();
        return elements;
      }
    }
  }
  // The text ended inside a string or before the closing bracket.
  return not_array();
}

Result<PageMessage> decode_message(std::string_view text, std::string_view bridge_key) {
  auto body = message_body(text, bridge_key);
  if (!body) return std::unexpected(body.error());
  PageMessage message;
  const std::size_t first = skip_space(*body, 0);
  if (first == body->size() || (*body)[first] != '[') {
    auto request = decode_request_body(*body);
    if (!request) return std::unexpected(request.error());
    message.calls.push_back(std::move(*request));
    return message;
  }
  auto elements = batch_elements(*body);
  if (!elements) return std::unexpected(elements.error());
  message.batched = true;
  message.calls.reserve(elements->size());
  constexpr std::string_view prefix = "invalid request: ";
  for (std::size_t i = 0; i < elements->size(); ++i) {
    auto request = decode_request_body((*elements)[i]);
    if (!request) {
      std::string_view why = request.error().message;
      // invalid_request puts the prefix back, so it appears once, ahead of "call 2 of the batch:
      // ".
      if (why.starts_with(prefix)) why.remove_prefix(prefix.size());
      return invalid_request("call " + std::to_string(i + 1) +
                             " of the batch: " + std::string(why));
    }
    message.calls.push_back(std::move(*request));
  }
  return message;
}

}  // namespace velmo::ipc
