/*
 * Turns the current clock's UTC milliseconds into calendar fields, unchanged for system time and
 * shifted by the bias for local time.
 */
#include "platform/systemtime.h"

#include <ctime>
#include <cstring>

#include "platform/clock.h"

namespace {

void Fill(std::int64_t ms, SYSTEMTIME* out) {
  std::int64_t secs = ms / 1000;
  std::int64_t rest = ms % 1000;
  // Division rounds toward zero, so times before 1970 need the remainder made positive: -1 ms
  // becomes second -1 plus 999 ms, which reads 23:59:59.999.
  if (rest < 0) {
    rest += 1000;
    secs -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(rest);
}

}  // namespace

void GetSystemTime(SYSTEMTIME* out) {
  if (!out) return;
  Fill(platform::base::CurrentClock().UtcMs(), out);
}

void GetLocalTime(SYSTEMTIME* out) {
  if (!out) return;
  auto& clock = platform::base::CurrentClock();
  // The bias is taken off before Fill, which splits the result as if it were UTC: -120 minutes
  // adds 7,200,000 ms.
  Fill(clock.UtcMs() - static_cast<std::int64_t>(clock.BiasMinutes()) * 60000, out);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  if (!info) return TIME_ZONE_ID_INVALID;
  // Leaves both names empty and both further biases zero, so Bias alone gives the offset.
  std::memset(info, 0, sizeof *info);
  info->Bias = platform::base::CurrentClock().BiasMinutes();
  return TIME_ZONE_ID_UNKNOWN;
}
