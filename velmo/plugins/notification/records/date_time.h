#pragma once

// The date and time of an "at" schedule, read from the page's ISO 8601 text and written back.

#include <optional>
#include <string>
#include <string_view>

#include "velmo/plugins/notification/records/options.h"

namespace velmo::plugins::notification {

// Reads YYYY-MM-DDTHH:MM:SS[.fraction]<offset>, where
// - the year may also be written expanded, a sign and six digits ("+010000", "-000001");
// - the separator may also be "t" or a space;
// - the fraction has one to nine digits after "." or ",";
// - the offset is "Z", "z", or a sign with HH:MM or HH:MM:SS (up to 23:59:59).
// The day must exist in the proleptic Gregorian calendar; hour 24 and leap seconds are refused.
std::optional<DateTimeWithOffset> parse_date_time(std::string_view text);

// YYYY-MM-DDTHH:MM:SS.nnnnnnnnn followed by "Z" or ±HH:MM. Nothing for a year outside
// 0000..9999, an offset with a seconds part, or a field out of its range.
std::optional<std::string> write_date_time(const DateTimeWithOffset& moment);

}  // namespace velmo::plugins::notification
