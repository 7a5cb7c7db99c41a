#pragma once

// The records a page sends to the notification facility, as decoded. Every optional field is
// absent when the page left it out or sent null.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmo::plugins::notification {

struct AttachmentRecord {
  std::string id;
  std::string url;  // the normalised written form
};

// A moment with its offset from UTC, as the page wrote it; kept apart rather than converted so
// that it is written back as given.
struct DateTimeWithOffset {
  std::int64_t year = 1970;
  std::uint8_t month = 1;  // 1..12
  std::uint8_t day = 1;    // 1..31
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;     // 0..999,999,999
  std::int32_t offset_seconds = 0;  // east of UTC
};

struct CalendarFields {
  std::optional<std::uint8_t> year;
  std::optional<std::uint8_t> month;
  std::optional<std::uint8_t> day;
  std::optional<std::uint8_t> weekday;
  std::optional<std::uint8_t> hour;
  std::optional<std::uint8_t> minute;
  std::optional<std::uint8_t> second;
};

enum class Period { year, month, two_weeks, week, day, hour, minute, second };

struct ScheduleAt {
  DateTimeWithOffset date;
  bool repeating = false;
  bool allow_while_idle = false;
};

struct ScheduleInterval {
  CalendarFields interval;
  bool allow_while_idle = false;
};

struct ScheduleEvery {
  Period interval = Period::day;
  std::uint8_t count = 0;
  bool allow_while_idle = false;
};

using ScheduleRecord = std::variant<ScheduleAt, ScheduleInterval, ScheduleEvery>;

struct NotificationOptions {
  // Absent until the facility draws a random one; the written-back record always has one.
  std::optional<std::int32_t> id;
  std::optional<std::string> channel_id;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<ScheduleRecord> schedule;
  std::optional<std::string> large_body;
  std::optional<std::string> summary;
  std::optional<std::string> action_type_id;
  std::optional<std::string> group;
  bool group_summary = false;
  std::optional<std::string> sound;
  std::vector<std::string> inbox_lines;
  std::optional<std::string> icon;
  std::optional<std::string> large_icon;
  std::optional<std::string> icon_color;
  std::vector<AttachmentRecord> attachments;
  nlohmann::json extra = nlohmann::json::object();
  bool ongoing = false;
  bool auto_cancel = false;
  bool silent = false;
  std::optional<std::int64_t> when;
  bool uses_chronometer = false;
  bool chronometer_count_down = false;
};

// One button.
struct ActionRecord {
  std::string id;
  std::string title;
  bool requires_authentication = false;
  bool foreground = false;
  bool destructive = false;
  bool input = false;
  std::optional<std::string> input_button_title;
  std::optional<std::string> input_placeholder;
};

// A set of buttons the page registers under an id; the list's order is the buttons' order.
struct ActionTypeRecord {
  std::string id;
  std::vector<ActionRecord> actions;
  std::optional<std::string> hidden_previews_body_placeholder;
  bool custom_dismiss_action = false;
  bool allow_in_car_play = false;
  bool hidden_previews_show_title = false;
  bool hidden_previews_show_subtitle = false;
};

}  // namespace velmo::plugins::notification
