// Fills beyond the Windows calls of platform/gdi.h, for callers that hand the
// GDI many small fills at once (the map's polygon filler and its rows). Kept
// out of gdi.h, which nearly every file includes.
#pragma once

#include "platform/gdi.h"

namespace platform::gdi {

// FillRect for each of `count` rectangles in turn, with the context, the
// brush and the way to the surface's pixels looked up once. FALSE for an
// unknown context or brush, a negative count or no rectangles; TRUE and
// nothing drawn for a count of 0.
BOOL FillRects(HDC hdc, const RECT* rects, int count, HBRUSH brush);

// One run on each of `count` rows from `top` down: row top + i gets the
// pixels from[i] .. to[i] - 1 (none where to[i] <= from[i]). The same
// pixels as FillRects with the rectangles {from[i], top + i, to[i],
// top + i + 1}, for a filler whose runs come a row at a time: half the
// data, and the rows clipped to the surface once for the lot. FALSE for
// an unknown context or brush, a negative count or no runs; TRUE and
// nothing drawn for a count of 0.
BOOL FillRows(HDC hdc, int top, const int* from, const int* to, int count, HBRUSH brush);

}  // namespace platform::gdi
