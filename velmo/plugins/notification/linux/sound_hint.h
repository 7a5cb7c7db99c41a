#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::plugins::notification::linux_desktop {

// The page's sound name as the freedesktop sound theme has it.
struct SoundHint {
  bool silent = true;                          // "suppress-sound"
  std::optional<std::string_view> theme_name;  // "sound-name"; none: the server's own sound
};

// Absent, null or an unknown name: silent. "Default": the server's own sound. The others
// (compared byte for byte) by what they announce: a message, an e-mail, a reminder or alarm,
// a call.
SoundHint sound_hint(const std::optional<std::string>& sound);

}  // namespace velmo::plugins::notification::linux_desktop
