// The scroll strips of the list and tree views. The upright one runs along
// their right edge when their rows do not fit: an arrow box at each end (one
// row) and the page areas either side of the thumb (one page). The sideways
// one runs along their bottom edge when their columns or rows are wider
// than the view, in pixels: an arrow box moves kSideStep, a page area the
// view's width. On either strip the thumb can be taken by the pen and
// dragged: the view follows the thumb while the pen moves.
#pragma once

#include "platform/ui.h"

namespace platform::ui {

inline constexpr int kStripWidth = 12;

// The thumb the pen holds while it drags it: which strip, where along that
// strip the pen took it, and the scroll then. A view keeps one from the
// press on a thumb to the pen's release.
struct ThumbHold {
  enum Strip { kNone, kUpright, kSideways } strip = kNone;
  int from = 0;
  int top = 0;
};

// The first row to show: `top` held within 0 .. total - visible.
int ClampTop(int top, int total, int visible);
void DrawStrip(HDC hdc, const RECT& strip, int total, int visible, int top);
// The first row to show after a tap at `y` (client coordinates) on the
// strip. A tap on the thumb leaves the scroll and sets `hold` to the upright
// strip; anywhere else it clears `hold`.
int StripTap(const RECT& strip, int y, int total, int visible, int top, ThumbHold& hold);
// The first row to show while the pen holding the upright strip's thumb is
// at `y`: the thumb keeps the distance from the pen it had when taken.
int StripDrag(const RECT& strip, int y, int total, int visible, const ThumbHold& hold);

inline constexpr int kSideStep = 16;
void DrawSideStrip(HDC hdc, const RECT& strip, int width, int visible, int left);
// The first pixel column to show after a tap at `x` (client coordinates);
// `hold` as for StripTap, for the sideways strip.
int SideStripTap(const RECT& strip, int x, int width, int visible, int left, ThumbHold& hold);
int SideStripDrag(const RECT& strip, int x, int width, int visible, const ThumbHold& hold);

}  // namespace platform::ui
