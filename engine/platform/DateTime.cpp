/*
 * Does calendar arithmetic by turning a date into seconds since 1970-01-01 and back. ToSeconds
 * carries out-of-range fields on the way in and FromSeconds yields a proper date on the way out,
 * so Normalize and AddSeconds are a round trip through the pair, while SecondsBetween and
 * DayOfWeek need just the first half. ParseIso8601 stands apart: it checks the ranges itself and
 * refuses what Normalize would carry.
 */
#include "engine/platform/DateTime.h"

#include <cstdio>

namespace velmora {

namespace {

// Days since 1970-01-01 of a date with month 1..12 (any day, any year);
// H. Hinnant's days_from_civil.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from 1 March, which puts the leap day last. 1970-01-01 thus lies in year
  // 1969: era 4, year 369 of it, day 306, giving 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. The terms added to and taken from doe remove the leap days, so that
// dividing by 365 gives the year of the era.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// Rounds towards minus infinity, where plain division rounds towards zero. Second -1 has to fall
// on day -1 at 23:59:59, not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds since 1970-01-01T00:00:00 of any field values, out-of-range ones
// carried into the larger units.
int64_t ToSeconds(const DateTime& t) {
  int64_t monthIndex = static_cast<int64_t>(t.month) - 1;
  // Month 13 becomes January of the next year; month 0 has index -1 and becomes December of the
  // year before.
  int64_t year = t.year + FloorDiv(monthIndex, 12);
  int64_t month = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  int64_t days = DaysFromCivil(year, month, 1) + (static_cast<int64_t>(t.day) - 1);
  return days * 86400 + static_cast<int64_t>(t.hour) * 3600 + static_cast<int64_t>(t.minute) * 60 +
         t.second;
}

DateTime FromSeconds(int64_t seconds) {
  int64_t days = FloorDiv(seconds, 86400);
  int64_t rest = seconds - days * 86400;
  DateTime out;
  int64_t year = 0;
  CivilFromDays(days, year, out.month, out.day);
  out.year = static_cast<int>(year);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

bool ReadDigits(const std::string& s, size_t& pos, int count, int& out) {
  if (pos + count > s.size()) return false;
  out = 0;
  for (int i = 0; i < count; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool ReadChar(const std::string& s, size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

bool ParseIso8601(const std::string& text, DateTime& out) {
  // Parsed into a local, so that `out` keeps its value when the text is refused.
  DateTime t;
  size_t pos = 0;
  if (!ReadDigits(text, pos, 4, t.year) || !ReadChar(text, pos, '-') ||
      !ReadDigits(text, pos, 2, t.month) || !ReadChar(text, pos, '-') ||
      !ReadDigits(text, pos, 2, t.day)) {
    return false;
  }
  if (!ReadChar(text, pos, 'T') && !ReadChar(text, pos, 't') && !ReadChar(text, pos, ' ')) return false;
  if (!ReadDigits(text, pos, 2, t.hour) || !ReadChar(text, pos, ':') ||
      !ReadDigits(text, pos, 2, t.minute) || !ReadChar(text, pos, ':') ||
      !ReadDigits(text, pos, 2, t.second)) {
    return false;
  }
  if (ReadChar(text, pos, '.') || ReadChar(text, pos, ',')) {
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return false;
  }
  const bool utc = ReadChar(text, pos, 'Z') || ReadChar(text, pos, 'z');
  if (!utc && (ReadChar(text, pos, '+') || ReadChar(text, pos, '-'))) {
    int offsetHours = 0, offsetMinutes = 0;
    if (!ReadDigits(text, pos, 2, offsetHours) || offsetHours > 23) return false;
    // Takes "+01", "+0100" and "+01:00"; a colon with no minutes after it is refused.
    bool colon = ReadChar(text, pos, ':');
    if (colon || pos < text.size()) {
      if (!ReadDigits(text, pos, 2, offsetMinutes) || offsetMinutes > 59) return false;
    }
  }
  if (pos != text.size()) return false;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59) {
    return false;
  }
  out = t;
  return true;
}

std::string ToIso8601(const DateTime& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

DateTime Normalize(const DateTime& time) { return FromSeconds(ToSeconds(time)); }

DateTime AddSeconds(const DateTime& time, int64_t seconds) { return FromSeconds(ToSeconds(time) + seconds); }

int64_t SecondsBetween(const DateTime& from, const DateTime& to) { return ToSeconds(to) - ToSeconds(from); }

int DayOfWeek(const DateTime& time) {
  int64_t days = FloorDiv(ToSeconds(time), 86400);
  // 1970-01-01 was a Thursday.
  int64_t weekday = (days + 4) % 7;
  // The remainder is negative for early dates: day -5 (1969-12-27) gives -1, which becomes 6, a
  // Saturday.
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

}  // namespace velmora
