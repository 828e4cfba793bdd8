// Drawing helpers on a window's client area.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/ui.h"

namespace qarnhh {

// Inverts the rectangle (left, top)-(right, bottom) of the window with the
// pattern-invert operation and a white brush: a button looks pressed, and a
// second call restores it exactly.
void InvertWindowRect(HWND window, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom);

// Loads bitmap `id` of the module and copies its top-left size x size square
// to the window's client area at (x, y). Nothing happens when the bitmap or
// the window is not there.
void DrawBitmapResource(HWND window, HINSTANCE instance, std::int32_t id, std::int32_t x,
                        std::int32_t y, std::int32_t size);

}  // namespace qarnhh
