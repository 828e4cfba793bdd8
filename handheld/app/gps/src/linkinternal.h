// What the link's sources share, and the resets its tests use.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh::gpslink {

// The main window GpsInit was given (the owner of timer 1 and of the
// dialogs); null before GpsInit and after GpsShutdown.
HWND MainWindow();
// Timer 2's period for a power-off time in seconds: the time, less 30
// seconds when above a minute; 60 seconds for a time of 0 or below.
UINT KeepAwakePeriodMs(double seconds);
// One tick of guidance: whether the guidance lines go to the panel (the
// counter stands at 5), and the counter's next value (from 5 to 1, else
// up by one, while there is text; 0 without).
bool GuidancePanelStep(std::int32_t* counter, bool text);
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
