// The date picker (date-time picker control in date mode). It shows a
// date as month/day/year; the user taps a field and steps it with the
// arrow box at its right or the up and down keys (left and right move
// between fields). Each change the user makes tells the parent
// DTN_DATETIMECHANGE through WM_NOTIFY with the new date; setting the date
// by message tells nothing. Dates that do not exist are refused.
#pragma once

#include "platform/systemtime.h"
#include "platform/ui.h"
#include "platform/views.h"

inline constexpr const char16_t* DATETIMEPICK_CLASS = u"SysDateTimePick32";

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;  // lParam SYSTEMTIME*; answers GDT_VALID
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;  // wParam GDT_VALID, lParam SYSTEMTIME*
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;

constexpr UINT DTN_FIRST = static_cast<UINT>(-760);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 1;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID
  SYSTEMTIME st;
};

namespace platform::ui {

// A picker's message of the stand-in's own: picks the date at lParam
// (SYSTEMTIME*) as the user would, with the notification; answers FALSE,
// changing nothing, for a date that does not exist. The test driver sets
// dates with it.
constexpr UINT kDatePick = WM_USER + 0x3C1;

// 1 when year (1601-9999), month and day make a date of the calendar.
bool DateExists(int year, int month, int day);

}  // namespace platform::ui
