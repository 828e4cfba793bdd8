#include "platform/oledate.h"

#include <cstdint>

namespace {

// Days from 1 March of year 0 of the proleptic Gregorian calendar, a form in
// which leap days fall at the end of each year.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe);
}

}  // namespace

BOOL SystemTimeToVariantTime(const SYSTEMTIME* time, double* date) {
  if (!time || !date || time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 || time->wMonth > 12)
    return FALSE;
  const std::int64_t days = DaysFromCivil(time->wYear, time->wMonth, time->wDay) - DaysFromCivil(1899, 12, 30);
  const double seconds = time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond;
  // Before the epoch OLE dates count the whole days backwards and the time
  // of day forwards: 31 December 1899 06:00 is 1.25, 29 December 06:00 is
  // -1.25.
  const double fraction = seconds / 86400.0;
  *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return TRUE;
}

namespace platform {

double CurrentOleDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  double date = 0;
  SystemTimeToVariantTime(&now, &date);
  return date;
}

}  // namespace platform
