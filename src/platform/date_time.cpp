// Calendar arithmetic for the kit's date and time.
#include <ctime>

#include "platform/kit.h"

namespace lantern {
namespace {

// Days from 1970-01-01 to the date (proleptic Gregorian), and back
// (H. Hinnant's civil-date algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting years from March puts the leap day at the end of a year. For 1970-01-01, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4*146097 + 135080 - 719468 gives day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, DateTime& out) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
}

}  // namespace

DateTime AddSeconds(const DateTime& start, int64_t seconds) {
  // Negative seconds count as zero, so the result never lies before start.
  if (seconds < 0) seconds = 0;
  const int64_t total = start.hour * 3600 + start.minute * 60 + start.second + seconds;
  DateTime out;
  // The whole days carried in total move the date: 23:59:30 plus 45 seconds gives 86415, which is
  // one day on at 00:00:15.
  CivilFromDays(DaysFromCivil(start.year, start.month, start.day) + total / 86400, out);
  const int64_t inDay = total % 86400;
  out.hour = static_cast<int>(inDay / 3600);
  out.minute = static_cast<int>(inDay / 60 % 60);
  out.second = static_cast<int>(inDay % 60);
  return out;
}

DateTime WallClockDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Without a clock in the kit, this returns a default DateTime.
DateTime LocalDateTime(const Kit& kit) { return kit.clock ? kit.clock->LocalDateTime() : DateTime{}; }

}  // namespace lantern
