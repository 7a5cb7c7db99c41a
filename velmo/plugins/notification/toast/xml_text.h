#pragma once

#include <string>
#include <string_view>

#include "velmo/plugins/notification/toast/xml_element.h"

namespace velmo::plugins::notification {

// `text` with every character that an XML document cannot hold (malformed UTF-8, control
// characters other than tab, line feed and carriage return, U+FFFE and U+FFFF) replaced by
// U+FFFD, so that any page text makes a well-formed document.
std::string xml_characters(std::string_view text);

// `text` as the content of an element: xml_characters, with the markup characters and carriage
// returns written as references. Also what a markup-reading notification body needs.
std::string escaped_xml_text(std::string_view text);

// The element as XML text, without a declaration. Names are written as they are (they are the
// program's own); every text and attribute value is escaped.
std::string xml_text(const XmlElement& element);

}  // namespace velmo::plugins::notification
