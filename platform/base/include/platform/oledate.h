// Dates as OLE automation keeps them: a double counting days since
// 30 December 1899 00:00, the fraction the time of day. The desktop's GPS
// component takes the current local time this way.
#pragma once

#include "platform/systemtime.h"
#include "platform/wintypes.h"

// The date of `time` (year 100 to 9999; the fields need not be normalised
// beyond that, as the platform's own conversion accepts). FALSE, leaving
// *date alone, for a year or month out of range or a null pointer.
BOOL SystemTimeToVariantTime(const SYSTEMTIME* time, double* date);

namespace platform {
// The platform clock's local time as an OLE date.
double CurrentOleDate();
}  // namespace platform
