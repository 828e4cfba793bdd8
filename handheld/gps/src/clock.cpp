/*
 * Turns UTC system time into a millisecond count that restarts each month. ElapsedSince moves the
 * caller's stamp to now, so repeated calls measure consecutive intervals rather than a total.
 */
#include "clock.h"

#include <cstdint>

namespace ztgps {

double MonthMilliseconds(const SYSTEMTIME& t) {
  const std::int64_t ms =
      ((((std::int64_t{t.wDay} * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000) + t.wMilliseconds;
  return static_cast<double>(ms);
}

double NowMonthMilliseconds() {
  SYSTEMTIME t{};
  GetSystemTime(&t);
  return MonthMilliseconds(t);
}

double ElapsedSince(double* stamp, double now) {
  if (!stamp) return 0.0;
  double elapsed = now - *stamp;
  if (elapsed < 0.0) elapsed = 0.0;  // the count restarted with a new month
  *stamp = now;
  return elapsed;
}

}  // namespace ztgps
