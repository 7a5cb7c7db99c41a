#include "velmo/plugins/notification/linux/sound_hint.h"

#include <array>
#include <utility>

namespace velmo::plugins::notification::linux_desktop {
namespace {

constexpr std::string_view instant_message = "message-new-instant";
constexpr std::string_view email = "message-new-email";
constexpr std::string_view alarm = "alarm-clock-elapsed";
constexpr std::string_view call = "phone-incoming-call";

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> single_sounds = {{
    {"IM", instant_message},
    {"Mail", email},
    {"Reminder", alarm},
    {"SMS", instant_message},
}};

// "Alarm", "Alarm2" … "Alarm10": the stem alone or followed by 2 to 10.
bool is_numbered(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem)) return false;
  const std::string_view number = name.substr(stem.size());
  if (number.empty()) return true;
  if (number == "10") return true;
  return number.size() == 1 && number[0] >= '2' && number[0] <= '9';
}

}  // namespace

SoundHint sound_hint(const std::optional<std::string>& sound) {
  if (!sound) return {};
  if (*sound == "Default") return SoundHint{.silent = false, .theme_name = std::nullopt};
  for (const auto& [name, theme_name] : single_sounds) {
    if (*sound == name) return SoundHint{.silent = false, .theme_name = theme_name};
  }
  if (is_numbered(*sound, "Alarm")) return SoundHint{.silent = false, .theme_name = alarm};
  if (is_numbered(*sound, "Call")) return SoundHint{.silent = false, .theme_name = call};
  return {};
}

}  // namespace velmo::plugins::notification::linux_desktop
