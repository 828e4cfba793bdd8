// The library's millisecond clock: milliseconds since the start of the
// current month, UTC. It restarts each month, so a difference across a
// month's end counts as 0.
#pragma once

#include "platform/systemtime.h"

namespace ztgps {

// Milliseconds into the month of a system time, in 64-bit arithmetic (a
// 32-bit count passes 2^31 on the 24th day).
double MonthMilliseconds(const SYSTEMTIME& t);
// Now, from the platform's UTC clock.
double NowMonthMilliseconds();
// Milliseconds from *stamp to now (0 when now lies before the stamp: a new
// month began); *stamp becomes now.
double ElapsedSince(double* stamp, double now);

}  // namespace ztgps
