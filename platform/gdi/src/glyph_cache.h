// Rendered glyphs, kept so that a label drawn again (every redraw draws the
// same names) does not load and render each glyph through FreeType again.
//
// Invalidation: a rendering depends only on the face (one font file at one
// height), the glyph, and the transform and sub-pixel offset it was rendered
// with; all of them are the key, the face by its serial number, which no
// other face is ever given, so an entry never goes stale. A face's entries
// are dropped when the face is closed (face_cache.h). The cache holds at most
// kMaxGlyphs renderings and is emptied when full. Callers hold the GDI lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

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
  std::uint64_t face = 0;  // the face's serial number
  FT_UInt glyph = 0;
  FT_Fixed xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;  // the turn
  FT_Pos dx = 0, dy = 0;                                  // the offset, in 1/64 pixel
  bool operator==(const GlyphKey&) const = default;
};

// The kept rendering of the glyph; null when there is none yet.
const GlyphImage* FindGlyph(const GlyphKey& key);
// Keeps a rendering (null: the render failed) as the glyph's and returns it.
const GlyphImage& KeepGlyph(const GlyphKey& key, FT_BitmapGlyph rendered);
// Drops the renderings of a face that is closed.
void DropGlyphsOf(std::uint64_t face);

}  // namespace platform::gdi
