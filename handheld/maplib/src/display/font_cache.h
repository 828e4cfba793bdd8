// The fonts that measurements select, made once per height and turn
// instead of once per measurement: a redraw measures thousands of labels
// in a handful of fonts.
//
// Invalidation: a font is known by the whole of its description (height and
// escapement; every other field is the same for all text fonts), so a font
// once made stays right for the life of the process and is never deleted.
// The cache holds at most kMaxFonts of them; a description beyond that
// gets no entry, and its caller makes and deletes a font as before.
#pragma once

#include "platform/gdi.h"

namespace maplib::display {

// The cached font of that description, or null when the cache is full or
// the font cannot be made. The caller must not delete it. Callers hold the
// library lock.
HFONT CachedFont(LONG height, LONG escapement);

}  // namespace maplib::display
