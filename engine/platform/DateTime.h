// Local calendar date and time with the arithmetic the game needs for its
// date stamps: whole seconds, proleptic Gregorian calendar, no time zones
// (everything the game stores and compares is local time).
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct DateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  auto operator<=>(const DateTime&) const = default;
};

// "2026-12-23T10:00:00", optionally with fractional seconds, and "Z" or an
// offset such as "+01:00" which are accepted and ignored (the time is taken
// as local). A space may stand for the "T". Rejects impossible dates.
bool ParseIso8601(const std::string& text, DateTime& out);

// "2026-12-23T10:00:00".
std::string ToIso8601(const DateTime& time);

// Brings fields outside their ranges (a 13th month, a 61st second, a
// negative hour...) back into a real date by carrying, as adding would.
DateTime Normalize(const DateTime& time);

DateTime AddSeconds(const DateTime& time, int64_t seconds);

// `to` minus `from`, in seconds; negative when `to` is earlier.
int64_t SecondsBetween(const DateTime& from, const DateTime& to);

// 0 Sunday, 1 Monday ... 6 Saturday.
int DayOfWeek(const DateTime& time);

int DaysInMonth(int year, int month);

}  // namespace velmora
