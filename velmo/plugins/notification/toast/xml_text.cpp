#include "velmo/plugins/notification/toast/xml_text.h"

#include "velmo/text/utf8.h"

namespace velmo::plugins::notification {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool xml_allows(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// Characters that a parser would read as markup, or would normalise away (line ends in both,
// and all white space inside attribute values), are written as references.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : xml_characters(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\'': out += attribute ? "&apos;" : "'"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      default: out += c;
    }
  }
}

void append_element(std::string& out, const XmlElement& element) {
  out += '<';
  out += element.name;
  for (const auto& attribute : element.attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    append_escaped(out, attribute.value, true);
    out += '"';
  }
  if (element.text.empty() && element.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  append_escaped(out, element.text, false);
  for (const auto& child : element.children) append_element(out, child);
  out += "</";
  out += element.name;
  out += '>';
}

}  // namespace

std::string xml_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    auto c = text::next_code_point(text, pos);
    if (!c) {
      out += replacement;
      ++pos;
    } else if (!xml_allows(*c)) {
      out += replacement;
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::string escaped_xml_text(std::string_view text) {
  std::string out;
  append_escaped(out, text, false);
  return out;
}

std::string xml_text(const XmlElement& element) {
  std::string out;
  append_element(out, element);
  return out;
}

}  // namespace velmo::plugins::notification
