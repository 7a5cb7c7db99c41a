#pragma once

// A small XML element tree: what the toast document is built as, so that it can be written as
// text here and walked into the system's XML document on Windows.

#include <string>
#include <vector>

namespace velmo::plugins::notification {

struct XmlAttribute {
  std::string name;
  std::string value;

  bool operator==(const XmlAttribute&) const = default;
};

struct XmlElement {
  std::string name;
  std::vector<XmlAttribute> attributes;  // in the order they are written
  std::string text;                      // written before the children
  std::vector<XmlElement> children;

  bool operator==(const XmlElement&) const = default;
};

}  // namespace velmo::plugins::notification
