// The scroll strips of the list and tree views. The upright one runs along
// their right edge when their rows do not fit: an arrow box at each end (one
// row) and the page areas either side of the thumb (one page). The sideways
// one runs along their bottom edge when their columns or rows are wider
// than the view, in pixels: an arrow box moves kSideStep, a page area the
// view's width.
#pragma once

#include "platform/ui.h"

namespace platform::ui {

inline constexpr int kStripWidth = 12;

// The first row to show: `top` held within 0 .. total - visible.
int ClampTop(int top, int total, int visible);
void DrawStrip(HDC hdc, const RECT& strip, int total, int visible, int top);
// The first row to show after a tap at `y` (client coordinates) on the strip.
int StripTap(const RECT& strip, int y, int total, int visible, int top);

inline constexpr int kSideStep = 16;
void DrawSideStrip(HDC hdc, const RECT& strip, int width, int visible, int left);
// The first pixel column to show after a tap at `x` (client coordinates).
int SideStripTap(const RECT& strip, int x, int width, int visible, int left);

}  // namespace platform::ui
