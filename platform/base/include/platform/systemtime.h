// The system clock in the shape the system's code reads it. All three read
// the clock of platform/clock.h, so tests can set the date, the time and
// the zone.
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

struct TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes: UTC = local time + Bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Current UTC time; a null pointer is ignored.
void GetSystemTime(SYSTEMTIME* out);
// Current local time (UTC less the clock's bias); a null pointer is ignored.
void GetLocalTime(SYSTEMTIME* out);
// The clock's bias, no daylight-saving rules: TIME_ZONE_ID_UNKNOWN.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);
