// Helpers the program's dialogs share.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh {

// Makes a dialog full screen; every dialog calls it when it is initialised.
// The shell gives it the done button, sizes it between the bars and lowers
// the input panel (flags 13), then shows the input-panel button (flag 4).
void DialogMakeFullScreen(HWND dialog);

// Sends a key-up of key code 115 (F4) to the foreground window's focus, so
// that the device does not switch itself off while the GPS runs.
void KeepAwakeKey();

// Shows a position on a control (the dialogs' "Coords:" buttons): the
// position's text in the given format (0 to 3, as the coordinate format
// preference) with fields of 12 characters.
void ComboSetPosition(HWND control, double latitude, double longitude, std::int32_t format);

}  // namespace qarnhh
