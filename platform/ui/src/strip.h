// The vertical scroll strip that the list and tree views draw along their
// right edge when their rows do not fit: an arrow box at each end (one row)
// and the page areas either side of the thumb (one page).
#pragma once

#include "platform/ui.h"

namespace platform::ui {

inline constexpr int kStripWidth = 12;

// The first row to show: `top` held within 0 .. total - visible.
int ClampTop(int top, int total, int visible);
void DrawStrip(HDC hdc, const RECT& strip, int total, int visible, int top);
// The first row to show after a tap at `y` (client coordinates) on the strip.
int StripTap(const RECT& strip, int y, int total, int visible, int top);

}  // namespace platform::ui
