#include "velmo/plugins/notification/records/date_time.h"

#include <cstdio>

namespace velmo::plugins::notification {
namespace {

bool is_leap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(std::int64_t year, unsigned month) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Consumes the text from the front; every read either takes what it wants or fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool done() const { return rest_.empty(); }

  // Exactly `count` decimal digits, at most `max` in value.
  std::optional<std::int64_t> digits(std::size_t count, std::int64_t max) {
    if (rest_.size() < count) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = rest_[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    rest_.remove_prefix(count);
    return value;
  }

  // One of `choices`, which is then returned.
  std::optional<char> one_of(std::string_view choices) {
    if (rest_.empty() || choices.find(rest_.front()) == std::string_view::npos) {
      return std::nullopt;
    }
    const char c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

  bool take(char c) { return one_of(std::string_view(&c, 1)).has_value(); }

  // One to nine digits, as nanoseconds.
  std::optional<std::uint32_t> fraction() {
    std::uint32_t value = 0;
    std::size_t count = 0;
    while (!rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9') {
      if (++count > 9) return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(rest_.front() - '0');
      rest_.remove_prefix(1);
    }
    if (count == 0) return std::nullopt;
    for (; count < 9; ++count) value *= 10;
    return value;
  }

 private:
  std::string_view rest_;
};

std::optional<std::int64_t> read_year(Reader& in) {
  if (auto sign = in.one_of("+-")) {
    auto year = in.digits(6, 999'999);
    // "-000000" names no year of its own.
    if (!year || (*sign == '-' && *year == 0)) return std::nullopt;
    return *sign == '-' ? -*year : *year;
  }
  return in.digits(4, 9999);
}

std::optional<std::int32_t> read_offset(Reader& in) {
  if (in.one_of("Zz")) return 0;
  auto sign = in.one_of("+-");
  if (!sign) return std::nullopt;
  auto hours = in.digits(2, 23);
  if (!hours || !in.take(':')) return std::nullopt;
  auto minutes = in.digits(2, 59);
  if (!minutes) return std::nullopt;
  std::int64_t seconds = 0;
  if (in.take(':')) {
    auto given = in.digits(2, 59);
    if (!given) return std::nullopt;
    seconds = *given;
  }
  const auto total = static_cast<std::int32_t>(*hours * 3600 + *minutes * 60 + seconds);
  return *sign == '-' ? -total : total;
}

}  // namespace

std::optional<DateTimeWithOffset> parse_date_time(std::string_view text) {
  Reader in(text);
  DateTimeWithOffset moment;
  auto year = read_year(in);
  if (!year || !in.take('-')) return std::nullopt;
  auto month = in.digits(2, 12);
  if (!month || *month == 0 || !in.take('-')) return std::nullopt;
  auto day = in.digits(2, 31);
  if (!day || *day == 0 || *day > days_in_month(*year, static_cast<unsigned>(*month))) {
    return std::nullopt;
  }
  if (!in.one_of("Tt ")) return std::nullopt;
  auto hour = in.digits(2, 23);
  if (!hour || !in.take(':')) return std::nullopt;
  auto minute = in.digits(2, 59);
  if (!minute || !in.take(':')) return std::nullopt;
  auto second = in.digits(2, 59);
  if (!second) return std::nullopt;
  if (in.one_of(".,")) {
    auto nanosecond = in.fraction();
    if (!nanosecond) return std::nullopt;
    moment.nanosecond = *nanosecond;
  }
  auto offset = read_offset(in);
  if (!offset || !in.done()) return std::nullopt;
  moment.year = *year;
  moment.month = static_cast<std::uint8_t>(*month);
  moment.day = static_cast<std::uint8_t>(*day);
  moment.hour = static_cast<std::uint8_t>(*hour);
  moment.minute = static_cast<std::uint8_t>(*minute);
  moment.second = static_cast<std::uint8_t>(*second);
  moment.offset_seconds = *offset;
  return moment;
}

std::optional<std::string> write_date_time(const DateTimeWithOffset& moment) {
  const bool in_range = moment.year >= 0 && moment.year <= 9999 && moment.month >= 1 &&
                        moment.month <= 12 && moment.day >= 1 &&
                        moment.day <= days_in_month(moment.year, moment.month) &&
                        moment.hour <= 23 && moment.minute <= 59 && moment.second <= 59 &&
                        moment.nanosecond <= 999'999'999 && moment.offset_seconds % 60 == 0 &&
                        moment.offset_seconds > -24 * 3600 && moment.offset_seconds < 24 * 3600;
  if (!in_range) return std::nullopt;
  char text[40];
  int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%09u",
                             static_cast<int>(moment.year), unsigned{moment.month},
                             unsigned{moment.day}, unsigned{moment.hour}, unsigned{moment.minute},
                             unsigned{moment.second}, unsigned{moment.nanosecond});
  std::string out(text, static_cast<std::size_t>(length));
  if (moment.offset_seconds == 0) return out + "Z";
  const std::int32_t minutes = moment.offset_seconds / 60;
  const std::int32_t magnitude = minutes < 0 ? -minutes : minutes;
  length = std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                         static_cast<int>(magnitude / 60), static_cast<int>(magnitude % 60));
  return out + std::string(text, static_cast<std::size_t>(length));
}

}  // namespace velmo::plugins::notification
