// Font faces, and what is worked out once per face and glyph: the hinted
// outline and its advance.
//
// A face is one font file opened at one height. The map library makes a
// font for every label it measures or draws, and opening a face costs far
// more than drawing a label, so a face is not closed with its font: it lives
// while a font uses it (Font::face holds a use) and, after its last font is
// deleted, while it is one of the kIdleFaces faces let go most recently. The
// oldest idle face is closed when one more is let go, and its renderings in
// the glyph cache with it (DropGlyphsOf). So a program that makes fonts of
// ever new heights (a fuzzer does) keeps the faces of its live fonts and a
// few more, not every face it ever opened.
//
// Invalidation: what a face keeps (advances by character, hinted outlines
// by glyph) depends only on its file and height, so it never goes stale
// while the face lives, and goes with it. A face keeps at most kMaxHinted
// outlines and starts again empty when full. A face's serial number, never
// given twice, keys its renderings, so a face opened later at the same
// address never finds another's.
//
// Callers hold the GDI lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/gdi.h"

namespace platform::gdi {

// A glyph loaded and hinted for monochrome output, untransformed.
struct HintedGlyph {
  bool loaded = false;     // the load succeeded
  int advance = 0;         // the hinted whole-pixel advance
  FT_Glyph glyph = nullptr;  // the hinted outline; null when it could not be kept
};

struct FontFace {
  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();
  FT_Face face = nullptr;
  std::uint64_t serial = 0;  // keys the face's renderings; never reused
  int em = 13;
  int ascent = 0;
  int descent = 0;
  bool mono = false;  // monospaced
  int fonts = 0;      // fonts using it
  // Measured advances by character: measuring a label looks at every glyph.
  std::unordered_map<WCHAR, int> advances;
  std::unordered_map<FT_UInt, HintedGlyph> hinted;
};

// The face of `file` at cell height `height` (negative: em height), with one
// more use; null when the file does not open as a face of that size.
FontFace* AcquireFace(const std::string& file, LONG height);
// One use less; see above for when the face closes.
void ReleaseFace(FontFace* face);

// The glyph as loaded and hinted once for this face (the load flags are the
// monochrome target's).
const HintedGlyph& Hinted(FontFace& face, FT_UInt glyph);

}  // namespace platform::gdi
