#include "velmo/plugins/notification/records/write.h"

#include <nlohmann/json.hpp>

#include "velmo/plugins/notification/records/date_time.h"

namespace velmo::plugins::notification {
namespace {

using nlohmann::json;

template <class T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json number_or_null(const std::optional<std::uint8_t>& value) {
  return value ? json(unsigned{*value}) : json(nullptr);
}

std::string_view period_name(Period period) {
  switch (period) {
    case Period::year: return "year";
    case Period::month: return "month";
    case Period::two_weeks: return "twoWeeks";
    case Period::week: return "week";
    case Period::day: return "day";
    case Period::hour: return "hour";
    case Period::minute: return "minute";
    case Period::second: return "second";
  }
  return "day";
}

json calendar(const CalendarFields& fields) {
  return {{"year", number_or_null(fields.year)},    {"month", number_or_null(fields.month)},
          {"day", number_or_null(fields.day)},      {"weekday", number_or_null(fields.weekday)},
          {"hour", number_or_null(fields.hour)},    {"minute", number_or_null(fields.minute)},
          {"second", number_or_null(fields.second)}};
}

// Nothing when an "at" date cannot be written.
std::optional<json> schedule(const ScheduleRecord& record) {
  if (const auto* at = std::get_if<ScheduleAt>(&record)) {
    auto date = write_date_time(at->date);
    if (!date) return std::nullopt;
    return json{{"at",
                 {{"date", *date},
                  {"repeating", at->repeating},
                  {"allowWhileIdle", at->allow_while_idle}}}};
  }
  if (const auto* interval = std::get_if<ScheduleInterval>(&record)) {
    return json{{"interval",
                 {{"interval", calendar(interval->interval)},
                  {"allowWhileIdle", interval->allow_while_idle}}}};
  }
  const auto& every = std::get<ScheduleEvery>(record);
  return json{{"every",
               {{"interval", period_name(every.interval)},
                {"count", unsigned{every.count}},
                {"allowWhileIdle", every.allow_while_idle}}}};
}

// Text the page sent is valid UTF-8; anything else built in process is not refused here.
std::string compact(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::optional<std::string> write_notification(const NotificationOptions& options) {
  json written_schedule = nullptr;
  if (options.schedule) {
    auto made = schedule(*options.schedule);
    if (!made) return std::nullopt;
    written_schedule = std::move(*made);
  }
  json attachments = json::array();
  for (const auto& attachment : options.attachments) {
    attachments.push_back({{"id", attachment.id}, {"url", attachment.url}});
  }
  // The library keeps object keys in ascending byte order, which is the order they are sent in.
  const json notification = {
      {"id", or_null(options.id)},
      {"channelId", or_null(options.channel_id)},
      {"title", or_null(options.title)},
      {"body", or_null(options.body)},
      {"schedule", std::move(written_schedule)},
      {"largeBody", or_null(options.large_body)},
      {"summary", or_null(options.summary)},
      {"actionTypeId", or_null(options.action_type_id)},
      {"group", or_null(options.group)},
      {"groupSummary", options.group_summary},
      {"sound", or_null(options.sound)},
      {"inboxLines", options.inbox_lines},
      {"icon", or_null(options.icon)},
      {"largeIcon", or_null(options.large_icon)},
      {"iconColor", or_null(options.icon_color)},
      {"attachments", std::move(attachments)},
      {"extra", options.extra.is_object() ? options.extra : json::object()},
      {"ongoing", options.ongoing},
      {"autoCancel", options.auto_cancel},
      {"silent", options.silent},
      {"when", or_null(options.when)},
      {"usesChronometer", options.uses_chronometer},
      {"chronometerCountDown", options.chronometer_count_down},
  };
  return compact(notification);
}

std::string action_event_text(std::string_view action_id,
                              const std::optional<std::string>& notification) {
  return "{\"actionId\":" + compact(json(action_id)) + ",\"inputValue\":null,\"notification\":" +
         (notification ? *notification : std::string("null")) + "}";
}

}  // namespace velmo::plugins::notification
