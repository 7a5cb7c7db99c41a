#include "velmo/plugins/notification/records/date_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo::plugins::notification {
namespace {

TEST(ScheduleDateTime, ReadsTheIsoFormsAndWritesThemBack) {
  struct Case {
    const char* text;
    // Nothing: refused. "" : read, but cannot be written back.
    std::optional<std::string> written;
  };
  const std::optional<std::string> refused;
  const std::string unwritable;
  const Case cases[] = {
      {"2026-03-01T08:30:00Z", "2026-03-01T08:30:00.000000000Z"},
      {"2026-03-01T08:30:00.1+05:45", "2026-03-01T08:30:00.100000000+05:45"},
      {"2026-03-01T08:30:00.000000001-12:00", "2026-03-01T08:30:00.000000001-12:00"},
      {"2026-03-01T08:30:00,123456789+00:00", "2026-03-01T08:30:00.123456789Z"},
      {"2026-03-01T08:30:00-00:00", "2026-03-01T08:30:00.000000000Z"},
      {"2026-03-01t08:30:00z", "2026-03-01T08:30:00.000000000Z"},
      {"2026-03-01 08:30:00Z", "2026-03-01T08:30:00.000000000Z"},
      {"2026-03-01T08:30:00+23:59", "2026-03-01T08:30:00.000000000+23:59"},
      {"2026-03-01T08:30:00+01:00:00", "2026-03-01T08:30:00.000000000+01:00"},
      {"2000-02-29T23:59:59.999Z", "2000-02-29T23:59:59.999000000Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000000000Z"},
      {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59.000000000Z"},
      {"+002026-03-01T08:30:00Z", "2026-03-01T08:30:00.000000000Z"},
      // Read, but a four-digit year or an offset in minutes cannot hold them.
      {"+010000-01-01T00:00:00.000Z", unwritable},
      {"-000001-01-01T00:00:00Z", unwritable},
      {"2026-03-01T08:30:00+01:00:30", unwritable},
      // Refused.
      {"", refused},
      {"2026-03-01", refused},
      {"2026-03-01T08:30:00", refused},
      {"2026-02-29T00:00:00Z", refused},
      {"1900-02-29T00:00:00Z", refused},
      {"2026-04-31T00:00:00Z", refused},
      {"2026-13-01T00:00:00Z", refused},
      {"2026-00-01T00:00:00Z", refused},
      {"2026-01-00T00:00:00Z", refused},
      {"2026-01-01T24:00:00Z", refused},
      {"2026-01-01T23:60:00Z", refused},
      {"2026-01-01T23:59:60Z", refused},
      {"2026-01-01T00:00:00.Z", refused},
      {"2026-01-01T00:00:00.1234567890Z", refused},
      {"2026-01-01T00:00:00+24:00", refused},
      {"2026-01-01T00:00:00+01:60", refused},
      {"2026-01-01T00:00:00+0100", refused},
      {"2026-01-01T00:00:00+01", refused},
      {"2026-01-01T00:00:00Zx", refused},
      {" 2026-01-01T00:00:00Z", refused},
      {"2026-01-01X00:00:00Z", refused},
      {"2026-1-01T00:00:00Z", refused},
      {"26-01-01T00:00:00Z", refused},
      {"20260101T000000Z", refused},
      {"-000000-01-01T00:00:00Z", refused},
      {"+10000-01-01T00:00:00Z", refused},
      {"2026-01-01T00:00:00\xef\xbc\xba", refused},
  };
  for (const auto& c : cases) {
    const auto moment = parse_date_time(c.text);
    if (!c.written) {
      EXPECT_FALSE(moment) << c.text;
      continue;
    }
    ASSERT_TRUE(moment) << c.text;
    const auto written = write_date_time(*moment);
    if (c.written->empty()) {
      EXPECT_FALSE(written) << c.text;
    } else {
      EXPECT_EQ(written, *c.written) << c.text;
    }
  }
}

TEST(ScheduleDateTime, WritesNothingForFieldsOutOfRange) {
  const DateTimeWithOffset faults[] = {
      {.year = 2026, .month = 2, .day = 29},
      {.year = 2026, .month = 13},
      {.year = 2026, .hour = 24},
      {.year = 2026, .nanosecond = 1'000'000'000},
      {.year = 2026, .offset_seconds = 24 * 3600},
  };
  for (const auto& moment : faults) EXPECT_FALSE(write_date_time(moment));
}

}  // namespace
}  // namespace velmo::plugins::notification
