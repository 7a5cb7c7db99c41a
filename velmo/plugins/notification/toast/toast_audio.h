#pragma once

#include <optional>
#include <string>

#include "velmo/plugins/notification/toast/xml_element.h"

namespace velmo::plugins::notification {

// The "audio" element for the page's sound name (compared byte for byte): nothing for
// "Default", which leaves the system's own sound; a system sound for the names it has; silence
// for no name and for every other one.
std::optional<XmlElement> toast_audio(const std::optional<std::string>& sound);

}  // namespace velmo::plugins::notification
