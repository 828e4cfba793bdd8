// What the link's sources share, and the resets its tests use.
#pragma once

#include "platform/ui.h"

namespace qarnhh::gpslink {

// The main window GpsInit was given (the owner of timer 1 and of the
// dialogs); null before GpsInit and after GpsShutdown.
HWND MainWindow();
// Timer 2's period for a power-off time in seconds: the time, less 30
// seconds when above a minute; 60 seconds for a time of 0 or below.
UINT KeepAwakePeriodMs(double seconds);
// Forgets what the tick keeps between calls (previous status, the flags
// shown once a run, the counters).
void ResetTick();
// Forgets everything the link keeps for the life of the program, as at a
// fresh start: the tick's memory, the acquiring image counter, the
// reported load failure.
void ResetForTests();
// The acquiring image counter of GpsStatusIconId back to its start.
void ResetStatusIcon();

}  // namespace qarnhh::gpslink
