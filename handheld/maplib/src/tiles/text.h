// The two low-level text writers of map labels. Both write 8-bit text
// (widened byte by byte) into the device context of the current draw in
// transparent background mode, with a font of the label-font setting's size
// made for the call and deleted after it; both restore the context's font
// and background mode. Outside a draw they do nothing.
#pragma once

#include "map/types.h"
#include "map/view.h"

namespace maplib::tiles {

// The grey of a plain text's shadow.
inline constexpr COLORREF kTextShadow = RGB(0xC0, 0xC0, 0xC0);

// Unrotated text at (x, y) in the plain font (15 or 13 pixels). With
// `shadow` it is first written in grey one pixel right and down, then in
// black at the point; without, in the context's text colour.
void TextDrawPlain(const char* text, Int16 length, Int32 x, Int32 y, bool shadow);
// Text from `start` turned toward `end` in the turned font (14 or 12
// pixels): the angle in tenths of a degree, counter-clockwise with screen y
// growing downward, as escapement and orientation.
void TextDrawRotated(const char* text, Int16 length, devPoint start, devPoint end);
// The escapement TextDrawRotated uses: atan2(y1 - y2, x2 - x1) in tenths of
// a degree, truncated, plus 3600 when negative.
LONG TextAngleTenths(devPoint start, devPoint end);

}  // namespace maplib::tiles
