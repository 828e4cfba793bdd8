// The Select Location dialog (template 119): the caller hands it the
// starting position and form, runs it with CoordsDialogProc, and after OK
// reads the entered position back.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh {

// The starting position (degrees) and form (0-3); the next paint of the
// cells lays them out again.
void CoordsSetInitial(double latitude, double longitude, std::int32_t form);

BOOL CoordsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// After OK: copies the working text (at most 29 characters and the
// terminator) into `text`, which must hold 30, and reads the cells into
// the position. A UTM entry that does not convert leaves the position as
// the caller gave it. Null outputs are skipped.
void CoordsFormatText(char16_t* text, double* latitude, double* longitude);

// The cells window: its class name, and for tests the focused cell and a
// cell's rectangle in the control (empty before the first layout).
inline constexpr const char16_t* kCoordsClassName = u"CoordsClass";
std::int32_t CoordsFocusedCell();
RECT CoordsCellRect(std::int32_t id);
HWND CoordsControl();

}  // namespace qarnhh
