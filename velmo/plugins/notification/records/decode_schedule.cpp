#include "velmo/plugins/notification/records/decode_schedule.h"

#include <algorithm>
#include <array>
#include <utility>

#include "velmo/plugins/notification/records/date_time.h"

namespace velmo::plugins::notification::detail {
namespace {

constexpr std::string_view date_expected = "a date and time with offset in ISO 8601 form";

Decoded<DateTimeWithOffset> decode_date(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(ipc::invalid_type_text(value, date_expected));
  auto moment = parse_date_time(value.get_ref<const std::string&>());
  if (!moment) return std::unexpected(ipc::invalid_value_text(value, date_expected));
  return *moment;
}

// The names are matched after lower-casing (ASCII only: no period name holds anything else).
Decoded<Period> decode_period(const nlohmann::json& value) {
  auto name = ipc::decode_string(value);
  if (!name) return std::unexpected(std::move(name.error()));
  std::string lower = *name;
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  static constexpr std::pair<std::string_view, Period> periods[] = {
      {"year", Period::year},     {"month", Period::month},   {"twoweeks", Period::two_weeks},
      {"week", Period::week},     {"day", Period::day},       {"hour", Period::hour},
      {"minute", Period::minute}, {"second", Period::second},
  };
  for (const auto& [known, period] : periods) {
    if (lower == known) return period;
  }
  return std::unexpected("unknown every kind '" + *name + "'");
}

Decoded<CalendarFields> decode_calendar(const nlohmann::json& value, const Place& place) {
  using C = CalendarFields;
  static constexpr std::array<Field<C>, 7> fields = {{
      {"year", false, store<C, &C::year, or_null<decode_u8>>},
      {"month", false, store<C, &C::month, or_null<decode_u8>>},
      {"day", false, store<C, &C::day, or_null<decode_u8>>},
      {"weekday", false, store<C, &C::weekday, or_null<decode_u8>>},
      {"hour", false, store<C, &C::hour, or_null<decode_u8>>},
      {"minute", false, store<C, &C::minute, or_null<decode_u8>>},
      {"second", false, store<C, &C::second, or_null<decode_u8>>},
  }};
  return decode_record(value, place, "calendar fields", fields);
}

Decoded<ScheduleAt> decode_at_schedule(const nlohmann::json& value, const Place& place) {
  using S = ScheduleAt;
  static constexpr std::array<Field<S>, 3> fields = {{
      {"date", true, store<S, &S::date, decode_date>},
      {"repeating", false, store<S, &S::repeating, ipc::decode_bool>},
      {"allowWhileIdle", false, store<S, &S::allow_while_idle, ipc::decode_bool>},
  }};
  return decode_record(value, place, "an `at` schedule", fields);
}

Decoded<ScheduleInterval> decode_interval_schedule(const nlohmann::json& value,
                                                   const Place& place) {
  using S = ScheduleInterval;
  static constexpr std::array<Field<S>, 2> fields = {{
      {"interval", true, store<S, &S::interval, decode_calendar>},
      {"allowWhileIdle", false, store<S, &S::allow_while_idle, ipc::decode_bool>},
  }};
  return decode_record(value, place, "an `interval` schedule", fields);
}

Decoded<ScheduleEvery> decode_every_schedule(const nlohmann::json& value, const Place& place) {
  using S = ScheduleEvery;
  static constexpr std::array<Field<S>, 3> fields = {{
      {"interval", true, store<S, &S::interval, decode_period>},
      {"count", true, store<S, &S::count, decode_u8>},
      {"allowWhileIdle", false, store<S, &S::allow_while_idle, ipc::decode_bool>},
  }};
  return decode_record(value, place, "an `every` schedule", fields);
}

template <class Kind>
Decoded<ScheduleRecord> as_schedule(Decoded<Kind> kind) {
  if (!kind) return std::unexpected(std::move(kind.error()));
  return ScheduleRecord(std::move(*kind));
}

}  // namespace

Decoded<ScheduleRecord> decode_schedule(const nlohmann::json& value, const Place& place) {
  if (!value.is_object()) return std::unexpected(ipc::invalid_type_text(value, "a schedule"));
  // A repeated key counts as a second one: the kind must be named once.
  const auto keys = value.size() + static_cast<std::size_t>(std::ranges::count(
                                       place.repeated, place.pointer, &ipc::RepeatedKey::parent));
  if (keys != 1) {
    return std::unexpected("invalid value: map with " + std::to_string(keys) +
                           " keys, expected a map with a single key");
  }
  const auto only = value.begin();
  const std::string& kind = only.key();
  const nlohmann::json& body = only.value();
  const Place inner = place.child(kind);
  if (kind == "at") return as_schedule(decode_at_schedule(body, inner));
  if (kind == "interval") return as_schedule(decode_interval_schedule(body, inner));
  if (kind == "every") return as_schedule(decode_every_schedule(body, inner));
  return std::unexpected("unknown variant `" + kind +
                         "`, expected one of `at`, `interval`, `every`");
}

}  // namespace velmo::plugins::notification::detail
