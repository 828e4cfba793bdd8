// The fonts that measurements select, made once per height and turn
// instead of once per measurement: a redraw measures thousands of labels
// in a handful of fonts.
//
// Invalidation: a font is known by the whole of its description (height and
// escapement; every other field is the same for all text fonts), so a font
// once made stays right for the life of the process and is never deleted.
// The cache holds at most kMaxFonts of them; a description beyond that
// gets no entry, and its caller makes and deletes a font as before.
//
// Beside each font the cache keeps its line height once measured: a font's
// face is bound to it at its first use and never changes, so the height of
// its lines is the font's for as long as the font lives, which here is the
// process. A font without an entry is measured every time.
#pragma once

#include "map/types.h"
#include "platform/gdi.h"

namespace maplib::display {

// The cached font of that description, or null when the cache is full or
// the font cannot be made. The caller must not delete it. Callers hold the
// library lock.
HFONT CachedFont(LONG height, LONG escapement);

// The kept line height of the cached font of that description (-1 until it
// is kept), or null when that font has no entry. Callers hold the library
// lock.
Int16* CachedLineHeight(LONG height, LONG escapement);

namespace for_tests {
// Off, every line height is measured again, as it was before the cache
// kept them.
void KeepLineHeights(bool on);
bool LineHeightsKept();
}  // namespace for_tests

}  // namespace maplib::display
