// Rendered glyphs, kept so that a label drawn again (every redraw draws the
// same names) does not load and render each glyph through FreeType again.
//
// Invalidation: a rendering depends only on the face (one per font file and
// height, kept for the life of the process), the glyph, and the transform
// and sub-pixel offset it was rendered with; all of them are the key, so an
// entry never goes stale. The cache holds at most kMaxGlyphs renderings and
// is emptied when full. Callers hold the GDI lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

struct FontFace;

// A glyph as a render left it in its face's slot: the one-bit bitmap and
// its place relative to the pen.
struct GlyphImage {
  bool rendered = false;  // the render succeeded
  int left = 0, top = 0;  // bitmap_left, bitmap_top
  unsigned width = 0, rows = 0;
  unsigned pitch = 0;  // bytes per row, rows top to bottom
  unsigned char pixelMode = 0;
  std::vector<unsigned char> bits;
  // The bitmap as FreeType's structure, over the kept bits.
  FT_Bitmap Bitmap() const;
};

struct GlyphKey {
  const FontFace* face = nullptr;
  FT_UInt glyph = 0;
  FT_Fixed xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;  // the turn
  FT_Pos dx = 0, dy = 0;                                  // the offset, in 1/64 pixel
  bool operator==(const GlyphKey&) const = default;
};

// The kept rendering of the glyph; null when there is none yet.
const GlyphImage* FindGlyph(const GlyphKey& key);
// Keeps what a render left in `slot` (or that it failed) as the glyph's
// rendering and returns it.
const GlyphImage& KeepGlyph(const GlyphKey& key, FT_GlyphSlot slot, bool rendered);

}  // namespace platform::gdi
