#pragma once

#include <cstdint>

#include "velmo/plugins/notification/toast/xml_element.h"
#include "velmo/plugins/notification/toast_request.h"

namespace velmo::plugins::notification {

// The toast for one request: short, the title, an always empty second line and the body, the
// sound, and one action per button in order. Systems before major version 7 only know the
// older text template. Every text is made fit for an XML document (xml_characters).
XmlElement toast_document(const ToastRequest& request, std::uint32_t system_major_version);

}  // namespace velmo::plugins::notification
