// Helpers the program's dialogs share.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh {

// Shows a position on a control (the dialogs' "Coords:" buttons): the
// position's text in the given format (0 to 3, as the coordinate format
// preference) with fields of 12 characters.
void ComboSetPosition(HWND control, double latitude, double longitude, std::int32_t format);

}  // namespace qarnhh
