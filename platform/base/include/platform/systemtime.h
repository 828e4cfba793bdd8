// The system clock in the shape the system's code reads it: GetSystemTime
// fills a SYSTEMTIME with the current UTC date and time.
#pragma once

#include "platform/wintypes.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1-12
  WORD wDayOfWeek;  // 0 Sunday
  WORD wDay;        // 1-31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Current UTC time; a null pointer is ignored.
void GetSystemTime(SYSTEMTIME* out);
