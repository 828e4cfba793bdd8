// Drawing helpers on a window's client area.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

namespace qarnhh {

// Inverts the rectangle (left, top)-(right, bottom) of the window with the
// pattern-invert operation and a white brush: a button looks pressed, and a
// second call restores it exactly.
void InvertWindowRect(HWND window, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom);

}  // namespace qarnhh
