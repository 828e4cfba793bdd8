// Fonts and text through FreeType, rendered in monochrome so that every run
// gives the same pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "face_cache.h"
#include "glyph_cache.h"
#include "internal.h"

namespace platform::gdi {

namespace {

// Case-insensitive search of an ASCII word (lower case) in the face name;
// built on the stack, as the map makes a font for every label.
bool FaceNameHas(const LOGFONTW& lf, std::string_view word) {
  char buf[LF_FACESIZE];
  std::size_t n = 0;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) {
    char16_t c = lf.lfFaceName[i];
    buf[n++] = static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : (c < 128 ? c : u'?'));
  }
  return std::string_view(buf, n).find(word) != std::string_view::npos;
}

// The font file of a logical font: its family and style. `plain` gives the
// family's regular or bold file, the fallback when a light or oblique file
// is missing.
std::string FontFile(const LOGFONTW& lf, bool plain = false) {
  const bool bold = lf.lfWeight >= 600;
  const bool light = !plain && lf.lfWeight > 0 && lf.lfWeight <= 300;
  const bool italic = !plain && lf.lfItalic;
  // "Arial" is Liberation Sans, whose glyphs have Arial's widths, so text
  // measured for Arial on the handheld fits the same way here.
  if (FaceNameHas(lf, "arial")) {
    const char* lib = std::getenv("QARN_LIBERATION_DIR");
    std::string libPath = lib && *lib ? lib : "/usr/share/fonts/truetype/liberation2";
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    return libPath + "/LiberationSans-" + style + ".ttf";
  }
  const char* dir = std::getenv("QARN_FONT_DIR");
  std::string path = dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
  const int family = lf.lfPitchAndFamily & 0xF0;
  std::string base = "DejaVuSans";
  if (FaceNameHas(lf, "mono") || FaceNameHas(lf, "courier")) {
    base = "DejaVuSansMono";
  } else if (FaceNameHas(lf, "serif") || FaceNameHas(lf, "times") || FaceNameHas(lf, "roman")) {
    base = "DejaVuSerif";
  } else if (lf.lfFaceName[0] == 0 && family == FF_MODERN) {
    base = "DejaVuSansMono";
  } else if (lf.lfFaceName[0] == 0 && family == FF_ROMAN) {
    base = "DejaVuSerif";
  }
  // Light is the sans face's extra-light cut (the others have none);
  // oblique faces are "Italic" in the serif family.
  const char* slant = base == "DejaVuSerif" ? "Italic" : "Oblique";
  if (bold) {
    base += italic ? std::string("-Bold") + slant : "-Bold";
  } else if (light && base == "DejaVuSans") {
    base += "-ExtraLight";
  } else if (italic) {
    base += std::string("-") + slant;
  }
  return path + "/" + base + ".ttf";
}

// The face of a logical font (face_cache.h), with one more use: its file at
// its height, or the family's regular or bold file when the light or
// oblique one does not load.
FontFace* LoadFace(const LOGFONTW& lf) {
  const LONG h = lf.lfHeight == 0 ? 13 : std::clamp<LONG>(lf.lfHeight, -1024, 1024);
  for (bool plain : {false, true}) {
    if (FontFace* f = AcquireFace(FontFile(lf, plain), h)) return f;
  }
  return nullptr;
}

// Whole-pixel advances of the hinted glyphs, as measured and as drawn.
std::vector<int> Advances(FontFace& f, const WCHAR* text, UINT count) {
  std::vector<int> adv(count, 0);
  for (UINT i = 0; i < count; ++i) {
    const auto known = f.advances.find(text[i]);
    if (known != f.advances.end()) {
      adv[i] = known->second;
      continue;
    }
    const HintedGlyph& h = Hinted(f, FT_Get_Char_Index(f.face, text[i]));
    if (h.loaded) {
      adv[i] = h.advance;
      f.advances.emplace(text[i], adv[i]);
    }
  }
  return adv;
}

// The set bits of a glyph's one-bit bitmap with its top-left pixel at
// (left, top), in the colour: the bitmap is cut to the visible box once and
// the colour made native once (a label is a few hundred pixels).
void DrawGlyphBitmap(const Target& t, const FT_Bitmap& bm, std::int64_t left, std::int64_t top, COLORREF color) {
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
  const std::int64_t r0 = std::max<std::int64_t>(0, t.top - top), r1 = std::min<std::int64_t>(bm.rows, t.bottom - top);
  const std::int64_t c0 = std::max<std::int64_t>(0, t.left - left), c1 = std::min<std::int64_t>(bm.width, t.right - left);
  if (r0 >= r1 || c0 >= c1) return;
  const std::uint32_t v = ToNative(*t.bmp, color);
  for (std::int64_t row = r0; row < r1; ++row) {
    const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    const int y = static_cast<int>(top + row);
    for (std::int64_t col = c0; col < c1; ++col) {
      if (!(line[col >> 3] & (0x80 >> (col & 7)))) continue;
      const int x = static_cast<int>(left + col);
      if (t.mask == nullptr || t.mask->In(x, y)) Store(*t.bmp, x, y, v);
    }
  }
}

// Renders a copy of the glyph's hinted outline in monochrome, turned by
// `turn` and moved by `delta` (1/64 pixel) when they are given, and keeps
// the rendering. Turned, the hinter made the stems whole on the unturned
// grid, and a one-pixel stem turned off the grid crosses pixel centres
// unevenly, so the dropout control fills every gap, stubs included, as the
// font's own scan mode (which leaves stubs out) would not.
const GlyphImage& Render(FontFace& f, FT_UInt g, const GlyphKey& key, FT_Matrix* turn, FT_Vector* delta) {
  const HintedGlyph& h = Hinted(f, g);
  FT_Glyph copy = nullptr;
  if (!h.glyph || FT_Glyph_Copy(h.glyph, &copy) != 0) return KeepGlyph(key, nullptr);
  if (turn) {
    FT_Glyph_Transform(copy, turn, delta);
    if (copy->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline& o = reinterpret_cast<FT_OutlineGlyph>(copy)->outline;
      o.flags &= ~FT_OUTLINE_IGNORE_DROPOUTS;
      o.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
      // A scan mode on a contour's first point would override the flags.
      for (int k = 0, first = 0; k < o.n_contours; first = o.contours[k] + 1, ++k) {
        o.tags[first] = static_cast<char>(o.tags[first] & ~FT_CURVE_TAG_HAS_SCANMODE);
      }
    }
  }
  if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_MONO, nullptr, 1) != 0) {
    FT_Done_Glyph(copy);
    return KeepGlyph(key, nullptr);
  }
  const GlyphImage& kept = KeepGlyph(key, reinterpret_cast<FT_BitmapGlyph>(copy));
  FT_Done_Glyph(copy);
  return kept;
}

// The glyph rendered unturned.
const GlyphImage& PlainGlyph(FontFace& f, FT_UInt g) {
  const GlyphKey key{f.serial, g};
  if (const GlyphImage* kept = FindGlyph(key)) return *kept;
  return Render(f, g, key, nullptr, nullptr);
}

// Sine and cosine of an escapement in tenths of a degree, exact on the
// quarter turns.
void Turn(LONG escapement, double* s, double* c) {
  LONG e = escapement % 3600;
  if (e < 0) e += 3600;
  switch (e) {
    case 0: *s = 0, *c = 1; return;
    case 900: *s = 1, *c = 0; return;
    case 1800: *s = 0, *c = -1; return;
    case 2700: *s = -1, *c = 0; return;
    default: {
      const double a = e * 3.14159265358979323846 / 1800.0;
      *s = std::sin(a);
      *c = std::cos(a);
    }
  }
}

Target Narrow(Target t, const RECT& r) {
  t.left = static_cast<int>(std::max<LONG>(t.left, r.left));
  t.top = static_cast<int>(std::max<LONG>(t.top, r.top));
  t.right = static_cast<int>(std::min<LONG>(t.right, r.right));
  t.bottom = static_cast<int>(std::min<LONG>(t.bottom, r.bottom));
  return t;
}

void FillRect(const Target& t, const RECT& r, COLORREF c) {
  const Target n = Narrow(t, r);
  for (int y = n.top; y < n.bottom; ++y) {
    for (int x = n.left; x < n.right; ++x) n.Put(x, y, c);
  }
}

// Visits the surface pixels whose centres lie in the box [u0, u0 + w) x
// [v0, v0 + h) of the text frame turned about (x, y), with the text-frame
// pixel (u, v) each centre falls in.
template <class F>
void ForTurnedCell(const Target& t, int x, int y, int u0, int v0, int w, int h, double s, double c, F f) {
  const double us[4] = {double(u0), double(u0 + w), double(u0), double(u0 + w)};
  const double vs[4] = {double(v0), double(v0), double(v0 + h), double(v0 + h)};
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    px[i] = us[i] * c + vs[i] * s;
    py[i] = -us[i] * s + vs[i] * c;
  }
  const double lx = std::max<double>(t.left, std::floor(x + *std::min_element(px, px + 4)));
  const double hx = std::min<double>(t.right, std::ceil(x + *std::max_element(px, px + 4)) + 1);
  const double ly = std::max<double>(t.top, std::floor(y + *std::min_element(py, py + 4)));
  const double hy = std::min<double>(t.bottom, std::ceil(y + *std::max_element(py, py + 4)) + 1);
  if (lx >= hx || ly >= hy) return;
  for (int yy = static_cast<int>(ly); yy < static_cast<int>(hy); ++yy) {
    for (int xx = static_cast<int>(lx); xx < static_cast<int>(hx); ++xx) {
      const double dx = xx + 0.5 - x, dy = yy + 0.5 - y;
      const double u = std::floor(dx * c - dy * s), v = std::floor(dx * s + dy * c);
      if (u >= u0 && u < u0 + w && v >= v0 && v < v0 + h) f(xx, yy, static_cast<int>(u), static_cast<int>(v));
    }
  }
}

// A face's size in font units scaled to its pixel em, rounded.
LONG Scaled(const FontFace& f, double units) {
  return static_cast<LONG>(std::lround(units * f.em / f.face->units_per_EM));
}

// Underline and strike-out bars: rows below the cell's top and thickness.
struct Bar {
  int top, thickness;
};
Bar UnderlineBar(const FontFace& f) {
  const int thickness = std::max<int>(1, Scaled(f, f.face->underline_thickness));
  return Bar{f.ascent + std::max<int>(1, -Scaled(f, f.face->underline_position)), thickness};
}
Bar StrikeOutBar(const FontFace& f) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
  const int thickness = std::max<int>(1, Scaled(f, os2 ? os2->yStrikeoutSize : f.face->underline_thickness));
  const int above = os2 ? Scaled(f, os2->yStrikeoutPosition) : f.em / 4;
  return Bar{f.ascent - above, thickness};
}

}  // namespace

bool FontIsMonospaced(Font* font) {
  FontFace* f = FaceOf(font);
  return f != nullptr && f->mono;
}

void FaceOutlineMetrics(const FontFace& f, OUTLINETEXTMETRICA* otm) {
  const FT_Face face = f.face;
  otm->otmEMSquare = face->units_per_EM;
  otm->otmAscent = f.ascent;
  otm->otmDescent = -f.descent;  // below the baseline
  otm->otmLineGap = static_cast<UINT>(std::max<LONG>(0, Scaled(f, face->height - face->ascender + face->descender)));
  otm->otmMacAscent = f.ascent;
  otm->otmMacDescent = -f.descent;
  otm->otmrcFontBox = RECT{Scaled(f, face->bbox.xMin), Scaled(f, face->bbox.yMax), Scaled(f, face->bbox.xMax),
                           Scaled(f, face->bbox.yMin)};
  otm->otmsCharSlopeRise = 1;
  otm->otmusMinimumPPEM = 1;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    otm->otmsCapEmHeight = static_cast<UINT>(std::max<LONG>(0, Scaled(f, os2->sCapHeight)));
    otm->otmsXHeight = static_cast<UINT>(std::max<LONG>(0, Scaled(f, os2->sxHeight)));
    otm->otmsStrikeoutSize = static_cast<UINT>(std::max<LONG>(1, Scaled(f, os2->yStrikeoutSize)));
    otm->otmsStrikeoutPosition = Scaled(f, os2->yStrikeoutPosition);
  }
  otm->otmsUnderscoreSize = std::max<LONG>(1, Scaled(f, face->underline_thickness));
  otm->otmsUnderscorePosition = Scaled(f, face->underline_position);
}

Font::Font() : Object(Kind::Font) {}

Font::~Font() { ReleaseFace(face); }

FontFace* FaceOf(Font* font) {
  if (!font) return nullptr;
  if (!font->tried) {
    font->tried = true;
    font->face = LoadFace(font->lf);
  }
  return font->face;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                 const int* dx) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface || dx || (count > 0 && !text)) return FALSE;
  FontFace* f = FaceOf(dc->font);
  if (!f) return FALSE;
  Target t = TargetOf(*dc);
  if (rect && (options & ETO_OPAQUE)) FillRect(t, *rect, dc->bkColor);
  if (rect && (options & ETO_CLIPPED)) t = Narrow(t, *rect);
  if (count == 0) return TRUE;
  const std::vector<int> adv = Advances(*f, text, count);
  int width = 0;
  for (int a : adv) width += a;
  const int height = f->ascent + f->descent;
  double s = 0, c = 1;
  Turn(dc->font->lf.lfEscapement, &s, &c);
  const bool turned = !(s == 0 && c == 1);
  // The reference point's place in the text cell: (u0, v0) is the cell's
  // top-left corner seen from it, along the (turned) baseline and down.
  const UINT align = dc->textAlign;
  const int u0 = (align & TA_CENTER) == TA_CENTER ? -(width / 2) : (align & TA_CENTER) == TA_RIGHT ? -width : 0;
  const int v0 = (align & TA_BASELINE) == TA_BASELINE ? -f->ascent : (align & TA_BASELINE) == TA_BOTTOM ? -height : 0;
  const LOGFONTW& lf = dc->font->lf;
  // Underline and strike-out: bars across the text, in the text's frame.
  auto bars = [&](auto fill) {
    if (lf.lfUnderline) {
      const Bar b = UnderlineBar(*f);
      fill(b.top, b.thickness);
    }
    if (lf.lfStrikeOut) {
      const Bar b = StrikeOutBar(*f);
      fill(b.top, b.thickness);
    }
  };
  auto turnedBars = [&]() {
    bars([&](int top, int thickness) {
      ForTurnedCell(t, x, y, u0, v0 + top, width, thickness, s, c,
                    [&](int px, int py, int, int) { t.Put(px, py, dc->textColor); });
    });
  };
  if (!turned) {
    x = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{x} + u0, INT32_MIN, INT32_MAX));
    y = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{y} + v0, INT32_MIN, INT32_MAX));
  }

  if (dc->bkMode == OPAQUE) {
    if (turned) {
      ForTurnedCell(t, x, y, u0, v0, width, height, s, c,
                    [&](int px, int py, int, int) { t.Put(px, py, dc->bkColor); });
    } else {
      FillRect(t, RECT{x, y, static_cast<LONG>(std::int64_t{x} + width), static_cast<LONG>(std::int64_t{y} + height)},
               dc->bkColor);
    }
  }
  if (t.Empty()) return TRUE;

  FT_Face face = f->face;
  if (!turned) {
    std::int64_t pen = x;
    for (UINT i = 0; i < count; ++i) {
      FT_UInt g = FT_Get_Char_Index(face, text[i]);
      if (pen > t.right + 64) break;
      const GlyphImage& img = PlainGlyph(*f, g);
      if (img.rendered) {
        DrawGlyphBitmap(t, img.Bitmap(), pen + img.left, std::int64_t{y} + f->ascent - img.top, dc->textColor);
      }
      pen += adv[i];
    }
    bars([&](int top, int thickness) {
      FillRect(t, RECT{x, static_cast<LONG>(std::int64_t{y} + top), static_cast<LONG>(std::int64_t{x} + width),
                       static_cast<LONG>(std::int64_t{y} + top + thickness)},
               dc->textColor);
    });
    return TRUE;
  }

  if (s == 0 || c == 0) {
    // Quarter turns move each pixel of the plain rendering exactly: text
    // pixel (u, v) is the one whose centre lands on the turned surface pixel.
    const int qs = static_cast<int>(s), qc = static_cast<int>(c);
    std::int64_t pen = 0;
    for (UINT i = 0; i < count; ++i) {
      FT_UInt g = FT_Get_Char_Index(face, text[i]);
      const GlyphImage& img = PlainGlyph(*f, g);
      if (img.rendered && img.pixelMode == FT_PIXEL_MODE_MONO) {
        const FT_Bitmap bm = img.Bitmap();
        const std::int64_t gu = pen + img.left + u0, gv = f->ascent - img.top + v0;
        for (unsigned row = 0; row < bm.rows; ++row) {
          const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
          for (unsigned col = 0; col < bm.width; ++col) {
            if (!(line[col >> 3] & (0x80 >> (col & 7)))) continue;
            // The centre of (u, v) turned: (u + 0.5) * c + (v + 0.5) * s
            // across, -(u + 0.5) * s + (v + 0.5) * c down; doubled to stay whole.
            const std::int64_t u2 = 2 * (gu + col) + 1, v2 = 2 * (gv + row) + 1;
            const std::int64_t px = x + (u2 * qc + v2 * qs - 1) / 2, py = y + (-u2 * qs + v2 * qc - 1) / 2;
            if (px >= t.left && px < t.right && py >= t.top && py < t.bottom) {
              t.Put(static_cast<int>(px), static_cast<int>(py), dc->textColor);
            }
          }
        }
      }
      pen += adv[i];
    }
    turnedBars();
    return TRUE;
  }

  // Other angles: each glyph's hinted outline is turned by FreeType and
  // rendered in monochrome at its place on the turned baseline, so strokes
  // are as whole as in plain text. The pen advances by the plain advances
  // along the baseline; the glyph's origin keeps its fraction of a pixel
  // (in 1/64) in the transform's offset, and the bitmap lands on the whole
  // pixel below it.
  FT_Matrix turn;
  turn.xx = static_cast<FT_Fixed>(std::lround(c * 65536.0));
  turn.xy = static_cast<FT_Fixed>(std::lround(-s * 65536.0));
  turn.yx = static_cast<FT_Fixed>(std::lround(s * 65536.0));
  turn.yy = turn.xx;
  // A glyph reaches at most about two ems from its origin; one whose origin
  // is farther than that from the visible box is not rendered.
  const std::int64_t reach = 2 * (std::int64_t{f->em} + f->ascent + f->descent) + 2;
  std::int64_t pen = 0;
  for (UINT i = 0; i < count; ++i) {
    const double ou = static_cast<double>(pen + u0), ov = f->ascent + v0;
    const auto ox = static_cast<std::int64_t>(std::llround((x + ou * c + ov * s) * 64.0));
    const auto oy = static_cast<std::int64_t>(std::llround((y - ou * s + ov * c) * 64.0));
    pen += adv[i];
    const std::int64_t x0 = ox >> 6, y0 = oy >> 6;  // floor: arithmetic shift
    if (x0 < t.left - reach || x0 > t.right + reach || y0 < t.top - reach || y0 > t.bottom + reach) continue;
    FT_Vector delta;
    delta.x = static_cast<FT_Pos>(ox - x0 * 64);
    delta.y = -static_cast<FT_Pos>(oy - y0 * 64);  // FreeType's y points up
    FT_UInt g = FT_Get_Char_Index(face, text[i]);
    const GlyphKey key{f->serial, g, turn.xx, turn.xy, turn.yx, turn.yy, delta.x, delta.y};
    const GlyphImage* img = FindGlyph(key);
    if (!img) img = &Render(*f, g, key, &turn, &delta);
    if (img->rendered) DrawGlyphBitmap(t, img->Bitmap(), x0 + img->left, y0 - img->top, dc->textColor);
  }
  turnedBars();
  return TRUE;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return GDI_ERROR;
  const UINT old = dc->textAlign;
  dc->textAlign = align;
  return old;
}

UINT GetTextAlign(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->textAlign : GDI_ERROR;
}

BOOL TextOutW(HDC hdc, int x, int y, const WCHAR* text, int count) {
  GDI_LOCK();
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, int count, SIZE* size) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  FontFace* f = FaceOf(dc->font);
  if (!f) return FALSE;
  LONG w = 0;
  for (int a : Advances(*f, text, static_cast<UINT>(count))) w += a;
  size->cx = w;
  size->cy = f->ascent + f->descent;
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !tm) return FALSE;
  FontFace* f = FaceOf(dc->font);
  if (!f) return FALSE;
  *tm = TEXTMETRICW{};
  const WCHAR x = u'x';
  tm->tmHeight = f->ascent + f->descent;
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - f->em);
  tm->tmAveCharWidth = Advances(*f, &x, 1)[0];
  tm->tmMaxCharWidth = static_cast<LONG>((f->face->size->metrics.max_advance + 32) >> 6);
  tm->tmWeight = dc->font->lf.lfWeight == 0 ? FW_NORMAL : dc->font->lf.lfWeight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  tm->tmPitchAndFamily = dc->font->lf.lfPitchAndFamily;
  return TRUE;
}

namespace {

int TextWidth(HDC hdc, const std::u16string& s) {
  SIZE size{};
  if (!GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size)) return 0;
  return static_cast<int>(size.cx);
}

// The lines DrawText shows. "&&" is one "&" and a lone "&" goes, unless
// DT_NOPREFIX. Without DT_WORDBREAK (or with DT_SINGLELINE) the text is one
// line and its line breaks are dropped; with it, each line break starts a
// line and words move down so that each line fits `width`; a word wider than
// the width keeps a line of its own.
std::vector<std::u16string> TextLines(HDC hdc, const WCHAR* text, int count, UINT format, int width) {
  std::u16string all;
  all.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!(format & DT_NOPREFIX) && text[i] == u'&') {
      if (i + 1 < count && text[i + 1] == u'&') {
        all += u'&';
        ++i;
      }
      continue;
    }
    all += text[i];
  }
  std::vector<std::u16string> lines;
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
    std::u16string line;
    for (char16_t c : all)
      if (c != u'\r' && c != u'\n') line += c;
    lines.push_back(std::move(line));
    return lines;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = all.find(u'\n', start);
    const bool last = end == std::u16string::npos;
    if (last) end = all.size();
    std::u16string para = all.substr(start, end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    std::u16string line;
    bool first = true;
    std::size_t i = 0;
    for (;;) {
      std::size_t j = para.find(u' ', i);
      const bool lastWord = j == std::u16string::npos;
      if (lastWord) j = para.size();
      const std::u16string word = para.substr(i, j - i);
      std::u16string candidate = first ? word : line + u' ' + word;
      if (first || TextWidth(hdc, candidate) <= width) {
        line = std::move(candidate);
      } else {
        lines.push_back(std::move(line));
        line = word;
      }
      first = false;
      if (lastWord) break;
      i = j + 1;
    }
    lines.push_back(std::move(line));
    if (last) break;
    start = end + 1;
  }
  return lines;
}

// A line that does not fit `width` cut and ended with "..." (as much of the
// line as fits before the dots; the dots alone when nothing does).
std::u16string WithEllipsis(HDC hdc, const std::u16string& line, int width) {
  if (TextWidth(hdc, line) <= width) return line;
  std::u16string cut = line;
  while (!cut.empty() && TextWidth(hdc, cut + u"...") > width) cut.pop_back();
  return cut + u"...";
}

}  // namespace

int DrawTextW(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(hdc, &tm)) return 0;
  const int height = tm.tmHeight;
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines = TextLines(hdc, text, count, format, width);
  if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))
    for (auto& line : lines) line = WithEllipsis(hdc, line, width);
  std::vector<int> widths;
  widths.reserve(lines.size());
  int widest = 0;
  for (const auto& line : lines) {
    widths.push_back(TextWidth(hdc, line));
    widest = std::max(widest, widths.back());
  }
  const int total = height * static_cast<int>(lines.size());
  const bool wrapped = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  if (format & DT_CALCRECT) {
    // One line measures the text's own width; wrapped text keeps the
    // rectangle's width, wider only for a word that does not fit.
    rect->right = wrapped ? std::max(rect->right, rect->left + widest) : rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - height) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - height;
  }
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (std::size_t k = 0; k < lines.size(); ++k, y += height) {
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - widths[k]) / 2;
    else if (format & DT_RIGHT) x = rect->right - widths[k];
    ExtTextOutW(hdc, x, y, options, (format & DT_NOCLIP) ? nullptr : rect, lines[k].c_str(),
                static_cast<UINT>(lines[k].size()), nullptr);
  }
  return total;
}
