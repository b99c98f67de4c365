/*
 * Checks the calendar arithmetic on plain date and time fields, without reading a clock. Tables of
 * cases go through parsing and through adding seconds, and each addition is also checked backwards
 * as a difference. The rest covers fields that overflow into their neighbours, weekdays and the
 * text form. The dates are chosen around month ends, leap days and years before 1970, where such
 * arithmetic tends to slip.
 */
#include "engine/platform/DateTime.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(DateTime, ParsesIso8601AndRejectsImpossibleTimes) {
  struct Case {
    const char* text;
    bool ok;
    DateTime expected;
  };
  // A zone suffix must be well formed but doesn't shift the time: 10:00 with +01:00 stays 10:00.
  // Fractions of a second are dropped. 1900 is refused as a leap year and 2000 accepted, since
  // century years need to divide by 400.
  const Case cases[] = {
      {"2026-12-23T10:00:00", true, {2026, 12, 23, 10, 0, 0}},
      {"2026-12-23T10:00:00Z", true, {2026, 12, 23, 10, 0, 0}},
      {"2026-12-23T10:00:00+01:00", true, {2026, 12, 23, 10, 0, 0}},
      {"2026-12-23T10:00:00-0530", true, {2026, 12, 23, 10, 0, 0}},
      {"2026-12-23T10:00:00+02", true, {2026, 12, 23, 10, 0, 0}},
      {"2026-12-23T23:59:59.999Z", true, {2026, 12, 23, 23, 59, 59}},
      {"2026-12-23 07:08:09", true, {2026, 12, 23, 7, 8, 9}},
      {"2024-02-29T00:00:00", true, {2024, 2, 29, 0, 0, 0}},
      {"2000-02-29T00:00:00", true, {2000, 2, 29, 0, 0, 0}},
      {"1900-02-29T00:00:00", false, {}},
      {"2025-02-29T00:00:00", false, {}},
      {"2026-04-31T00:00:00", false, {}},
      {"2026-13-01T00:00:00", false, {}},
      {"2026-00-10T00:00:00", false, {}},
      {"2026-12-23T24:00:00", false, {}},
      {"2026-12-23T10:60:00", false, {}},
      {"2026-12-23T10:00:60", false, {}},
      {"2026-12-23", false, {}},
      {"2026-12-23T10:00", false, {}},
      {"2026-12-23T10:00:00X", false, {}},
      {"2026-12-23T10:00:00+1", false, {}},
      {"2026-12-23T10:00:00.", false, {}},
      {"26-12-23T10:00:00", false, {}},
      {" 2026-12-23T10:00:00", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // A start value that no case expects, so a failed parse that wrote even one field would show.
    DateTime parsed{1999, 1, 1, 1, 1, 1};
    EXPECT_EQ(ParseIso8601(c.text, parsed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(parsed, c.expected) << c.text;
    } else {
      EXPECT_EQ(parsed, (DateTime{1999, 1, 1, 1, 1, 1})) << "left untouched: " << c.text;
    }
  }
}

TEST(DateTime, AddsSecondsAcrossMonthsYearsAndLeapDays) {
  struct Case {
    DateTime start;
    int64_t seconds;
    DateTime expected;
  };
  // 28 February plus a day gives 1 March in 2100, which is no leap year. The last case crosses
  // 1970, where a count of seconds from that year changes sign.
  const Case cases[] = {
      {{2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59}, 1, {2023, 3, 1, 0, 0, 0}},
      {{2100, 2, 28, 12, 0, 0}, 86400, {2100, 3, 1, 12, 0, 0}},
      {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 0, 0, 0}},
      {{2027, 1, 1, 0, 0, 0}, -1, {2026, 12, 31, 23, 59, 59}},
      {{2026, 12, 23, 10, 0, 0}, 15, {2026, 12, 23, 10, 0, 15}},
      {{2026, 1, 31, 0, 0, 0}, 365LL * 86400, {2027, 1, 31, 0, 0, 0}},
      {{1969, 12, 31, 23, 0, 0}, 7200, {1970, 1, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddSeconds(c.start, c.seconds), c.expected) << ToIso8601(c.start) << " + " << c.seconds;
    EXPECT_EQ(SecondsBetween(c.start, c.expected), c.seconds) << ToIso8601(c.start);
  }
  // That is 9853 whole days from 1 January 2000, 10 hours, and the one second before midnight:
  // 851299200 + 36000 + 1.
  EXPECT_EQ(SecondsBetween({1999, 12, 31, 23, 59, 59}, {2026, 12, 23, 10, 0, 0}), 851335201);
  EXPECT_EQ(SecondsBetween({2026, 12, 23, 10, 0, 5}, {2026, 12, 23, 10, 0, 0}), -5);
}

TEST(DateTime, CarriesOutOfRangeFieldsAndNamesTheWeekday) {
  EXPECT_EQ(Normalize({2026, 13, 1, 0, 0, 0}), (DateTime{2027, 1, 1, 0, 0, 0}));
  // Day 0 means the day before the first, here the last of February.
  EXPECT_EQ(Normalize({2026, 3, 0, 0, 0, 0}), (DateTime{2026, 2, 28, 0, 0, 0}));
  EXPECT_EQ(Normalize({2026, 1, 1, -1, 0, 0}), (DateTime{2025, 12, 31, 23, 0, 0}));
  EXPECT_EQ(Normalize({2026, 1, 1, 0, 0, 61}), (DateTime{2026, 1, 1, 0, 1, 1}));
  // Weekdays count from 0 for Sunday to 6 for Saturday.
  EXPECT_EQ(DayOfWeek({2026, 12, 23, 10, 0, 0}), 3);  // a Wednesday
  EXPECT_EQ(DayOfWeek({2000, 1, 1, 0, 0, 0}), 6);
  EXPECT_EQ(DayOfWeek({1970, 1, 4, 0, 0, 0}), 0);
  // A date long before 1970, where a remainder of a negative day count would come out negative if
  // not corrected.
  EXPECT_EQ(DayOfWeek({1600, 3, 1, 23, 59, 59}), 3);
  EXPECT_EQ(ToIso8601({7, 3, 4, 5, 6, 7}), "0007-03-04T05:06:07");
}

}  // namespace
}  // namespace velmora
