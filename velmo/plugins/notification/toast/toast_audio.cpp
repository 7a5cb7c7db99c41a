#include "velmo/plugins/notification/toast/toast_audio.h"

#include <algorithm>
#include <string_view>

namespace velmo::plugins::notification {
namespace {

constexpr std::string_view short_sounds[] = {"IM", "Mail", "Reminder", "SMS"};

// Played once: the facility never asks for a loop.
constexpr std::string_view looping_sounds[] = {
    "Alarm",  "Alarm2", "Alarm3",  "Alarm4", "Alarm5", "Alarm6", "Alarm7",
    "Alarm8", "Alarm9", "Alarm10", "Call",   "Call2",  "Call3",  "Call4",
    "Call5",  "Call6",  "Call7",   "Call8",  "Call9",  "Call10",
};

XmlElement audio(std::string name, std::string value) {
  return {.name = "audio", .attributes = {{std::move(name), std::move(value)}}};
}

}  // namespace

std::optional<XmlElement> toast_audio(const std::optional<std::string>& sound) {
  if (sound == "Default") return std::nullopt;
  if (sound) {
    if (std::ranges::find(short_sounds, *sound) != std::end(short_sounds)) {
      return audio("src", "ms-winsoundevent:Notification." + *sound);
    }
    if (std::ranges::find(looping_sounds, *sound) != std::end(looping_sounds)) {
      return audio("src", "ms-winsoundevent:Notification.Looping." + *sound);
    }
  }
  return audio("silent", "true");
}

}  // namespace velmo::plugins::notification
