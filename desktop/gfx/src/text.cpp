// Text primitives: labels centred on a point, with a shadow or a halo, and
// boxed multi-line text; the font of each font record, chosen from its list
// of face names; text metrics and the rectangles of label placement.
//
// The context keeps one GDI font with the record, rotation and size it was
// made for, so that items sharing them reuse it. Text is measured on the
// drawing DC.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "platform/ui.h"
#include "ztutil/ztutil.h"

namespace {

// Sets up, draws and measures text primitives through GDI. Set-up builds a small colour record per
// primitive and picks one draw function from its font style and boxed state. Draw and measuring
// functions first go through gfxTextSelect, which brings font, colours, background mode and
// alignment onto the DC and skips most of that when the context already holds them. The shadow,
// halo and metrics helpers read back what that selection left behind, so they must run after it.
// Boxed text is split into lines by one shared walker, used for both drawing and measuring.
constexpr double kPi = 3.14159265358979323846;
// A primitive whose word has this value counts as boxed even when its boxed field is 0, and
// gfxTextDrawBoxed then places it by the item's position and margin instead of corner[0].
constexpr std::uint32_t kBoxedWord = 0x04120015;
// With this alignment an item's x, y is the middle of its baseline. The rectangle code below
// relies on the same anchor.
constexpr UINT kBaselineCentre = TA_BASELINE | TA_CENTER;  // 30

// Keeps the low 24 bits and sets the top byte to 2, which GDI reads as a palette-relative RGB
// colour: 0x112233 becomes 0x02112233.
std::uint32_t PrivColour(std::int32_t c) { return 0x02000000u | (static_cast<std::uint32_t>(c) & 0x00FFFFFFu); }

bool IsBoxed(const symPrimitive* p) { return p->text.boxed != 0 || p->word == kBoxedWord; }

// The font record of a text primitive, null when it has none.
symFont* FontOf(gfxContext* c, const symPrimitive* p) {
  symFeatTable* t = gfxGetFeatTable(c, p);
  if (t == nullptr || t->fonts == nullptr || p->text.font < 0 || p->text.font >= t->fontCount) return nullptr;
  // Points into the table's own array. gfxTextSelectFont compares this address to recognise a
  // font, so the array must not move while the context remembers a record.
  return &t->fonts[p->text.font];
}

enum class Effect { Plain, Shadow, Halo };
Effect EffectOf(const symFont* f) {
  if (f == nullptr) return Effect::Plain;
  // A style with both bits set matches neither case and is drawn plain.
  switch (f->style & (symFontShadow | symFontHalo)) {
    case symFontShadow: return Effect::Shadow;
    case symFontHalo: return Effect::Halo;
    default: return Effect::Plain;
  }
}

// d: the text ratio rounded up.
std::int32_t Step(const gfxContext* c) {
  // Offset in pixels for shadows and halos: a ratio of 1.0 gives 1, 1.25 gives 2. The result stays
  // within 0 to 1000000, so the conversion to an integer cannot overflow.
  const double d = std::ceil(c->textDpiRatio);
  return d > 1e6 ? 1000000 : d < 0 ? 0 : static_cast<std::int32_t>(d);
}

std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// The logical font of a record at a rotation; the face name is the
// record's.
LOGFONTA LogicalFont(const gfxContext* c, const symFont* f, std::int32_t rotation) {
  LOGFONTA lf{};
  // A size below 1 falls back to 10.
  const std::int32_t size = f->size < 1 ? 10 : f->size;
  const double h = std::trunc(size * c->textDpiRatio + 0.5);
  // A negative height asks GDI for a character height rather than a cell height. Size 9 at ratio
  // 1.25 is 11.25, rounds to 11 and is passed as -11.
  lf.lfHeight = -static_cast<LONG>(std::clamp(h, 0.0, 100000.0));
  // GDI counts both angles in tenths of a degree, so 900 is a quarter turn. They are kept equal so
  // that the glyphs turn along with the line.
  lf.lfEscapement = rotation;
  lf.lfOrientation = rotation;
  const std::uint32_t weight = f->style & (symFontBold | symFontLight);
  // Bold and light together match neither value and give the normal weight, 400.
  lf.lfWeight = weight == symFontBold ? 700 : weight == symFontLight ? 200 : 400;
  lf.lfItalic = (f->style & symFontItalic) ? 1 : 0;
  lf.lfUnderline = (f->style & symFontUnderline) ? 1 : 0;
  lf.lfStrikeOut = (f->style & symFontStrikeOut) ? 1 : 0;
  lf.lfCharSet = 0;
  lf.lfOutPrecision = 4;  // OUT_TT_PRECIS
  lf.lfClipPrecision = 0;
  lf.lfQuality = 1;  // DRAFT_QUALITY
  lf.lfPitchAndFamily = (f->style & symFontRoman) ? FF_ROMAN : FF_SWISS;
  std::memcpy(lf.lfFaceName, f->faceName, LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return lf;
}

// EnumFontFamiliesA calls this only for a family that matches, so being called at all is the
// answer. The 0 returned ends the enumeration after the first match.
int FoundFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, std::intptr_t found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The current font's metrics as kept in the context.
const OUTLINETEXTMETRICA& Kept(const gfxContext* c) {
  // Valid for the font selected last by gfxTextSelectFont. otmSize is 0 when only the plain text
  // metrics inside could be read, so test it before using the outline fields.
  return *reinterpret_cast<const OUTLINETEXTMETRICA*>(c->fontMetrics);
}

// Takes 64-bit coordinates so that callers can add offsets to 32-bit positions without overflow;
// the sum is clamped only here.
void TextOut8(HDC dc, std::int64_t x, std::int64_t y, const char* text, std::size_t n) {
  TextOutA(dc, Clamp32(x), Clamp32(y), text, static_cast<int>(std::min<std::size_t>(n, INT32_MAX)));
}

SIZE Extent(HDC dc, const char* text, std::size_t n) {
  // Stays 0 by 0 when GDI cannot measure the text.
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::min<std::size_t>(n, INT32_MAX)), &s);
  return s;
}

// Lines of boxed text: cut at CR or LF; after a line one CR or LF is
// skipped, then further CR and LF characters up to one equal to the first
// (so CR LF is one break, LF LF an empty line). Stops at the end of the text.
template <class F>
void ForLines(const char* text, F f) {
  // Null text gives no line at all, while an empty text gives one line of length 0.
  if (text == nullptr) return;
  const char* at = text;
  for (;;) {
    const char* end = at;
    while (*end != 0 && *end != '\r' && *end != '\n') ++end;
    f(at, static_cast<std::size_t>(end - at));
    if (*end == 0) return;
    // The first break character is remembered so that a repeat of it starts a new line. In "A",
    // LF, LF, "B" the second LF stops the skip and becomes an empty line, giving three lines; in
    // "A", CR, LF, "B" the LF is skipped and there are two.
    const char first = *end++;
    while (*end != 0 && (*end == '\r' || *end == '\n') && *end != first) ++end;
    // A break at the very end of the text does not add an empty last line.
    if (*end == 0) return;
    at = end;
  }
}

// The rectangle's corners, turned by whole degrees about `centre` when
// `degrees` is not 0; the rectangle then becomes their box.
void Corners(datRect* r, datPoint* corners, std::int32_t degrees, devPoint centre) {
  devRect box{r->left, r->top, r->right, r->bottom};
  devPoint pts[4];
  utlRectToPoints(&box, pts);
  // Callers pass tenths of a degree divided by 10, so a rotation of 455 turns by 45 and one of 5
  // leaves the rectangle as it is. The corners keep the turned shape, while r can only hold the
  // upright box around it.
  if (degrees != 0) {
    utlRotatePoints(pts, 4, degrees * kPi / 180.0, &centre, pts);
    utlPointsSetMBR(pts, 4, &box);
    *r = datRect{box.left, box.top, box.right, box.bottom};
  }
  if (corners != nullptr)
    for (int i = 0; i < 4; ++i) corners[i] = datPoint{pts[i].x, pts[i].y};
}

}  // namespace

// --- Set-up -------------------------------------------------------------------------
int gfxInitTextPriv(symPrimitive* p, symFeatTable* table) {
  // Set-up can run again on the same primitive, so the earlier record is released first.
  MemIfFree(&p->priv);
  auto* priv = static_cast<gfxTextPriv*>(std::calloc(1, sizeof(gfxTextPriv)));
  if (priv == nullptr) {
    // without its record the primitive has nothing to draw with
    p->draw = &gfxTextDrawNothing;
    return -1;
  }
  const bool translucent = gfxIsTranslucent(p);
  // The caller's mode is saved before it is replaced by 3 for translucent text. It is put back for
  // primitives that draw nothing, and otherwise handed to gfxInstallDraw.
  const std::uint16_t kept = p->mode;
  if (translucent) p->mode = 3;
  // A negative colour means none was given: the text falls back to black and the background to
  // white.
  priv->colour = p->text.colour < 0 ? 0u : PrivColour(p->text.colour);
  priv->background = p->text.background < 0 ? 0x00FFFFFFu : PrivColour(p->text.background);
  // Without a valid font record the plain function is used, even for boxed text, since effects are
  // read from the record.
  const bool hasFont = table != nullptr && table->fonts != nullptr && p->text.font >= 0 && p->text.font < table->fontCount;
  symDrawFn draw = &gfxTextDrawPlain;
  if (hasFont) {
    if (IsBoxed(p)) {
      draw = &gfxTextDrawBoxed;
    } else {
      switch (EffectOf(&table->fonts[p->text.font])) {
        case Effect::Shadow: draw = &gfxTextDrawShadow; break;
        case Effect::Halo: draw = &gfxTextDrawHalo; break;
        default: break;
      }
    }
  }
  p->priv = priv;
  // The record stays attached even though nothing is drawn, because gfxTextSelect also takes
  // colours from it when the text is only measured.
  if (kept == 5 || (p->flags & symFlagHidden)) {
    p->mode = kept;
    p->draw = &gfxTextDrawNothing;
  } else {
    gfxInstallDraw(p, draw, translucent, kept, priv->savedDraw);
  }
  return 0;
}

int gfxTextInit(gfxContext*, symPrimitive* p, symFeatTable* table) { return gfxInitTextPriv(p, table); }
void gfxTextRelease(symPrimitive* p) { MemIfFree(&p->priv); }

// The caller owns the returned font, which is null when GDI fails. gfxInitFontPriv deletes it at
// once after a trial; gfxTextSelectFont passes it on to gfxSelectFont.
HFONT gfxTextCreateFont(gfxContext* c, const symFont* f, std::int32_t rotation) {
  const LOGFONTA lf = LogicalFont(c, f, rotation);
  return CreateFontIndirectA(&lf);
}

// Each name of the face list is copied out of the string pool (the pool is
// the symbolizer's and stays as it is) and tried on the context's DC.
void gfxInitFontPriv(gfxContext* c, symFont* f, symFeatTable* table) {
  if (f == nullptr) return;
  f->priv = nullptr;
  std::string last;
  if (f->faceList >= 0 && table != nullptr && table->dashPool != nullptr &&
      static_cast<std::uint32_t>(f->faceList) < table->dashPoolSize) {
    const char* at = table->dashPool + f->faceList;
    const char* end = table->dashPool + table->dashPoolSize;
    // The list ends at its terminator, or at the end of the pool when there is none, so the search
    // does not run past the pool.
    const char* stop = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
    if (stop != nullptr) end = stop;
    // For "Foo;Arial", "Foo" is tried first; if it is not installed, `at` moves past the semicolon
    // to "Arial". After the last name `at` is end + 1 and the loop stops, leaving that last name
    // as the choice even if it was not found.
    while (at <= end) {
      const char* cut = static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
      if (cut == nullptr) cut = end;
      last.assign(at, std::min<std::size_t>(static_cast<std::size_t>(cut - at), LF_FACESIZE - 1));
      // The name goes into the record before the trial, because gfxTextCreateFont reads it from
      // there.
      std::memset(f->faceName, 0, sizeof f->faceName);
      std::memcpy(f->faceName, last.data(), last.size());
      // With no DC to test on, the first name is taken unchecked.
      if (c == nullptr || c->dc == nullptr) break;
      bool found = false;
      EnumFontFamiliesA(c->dc, f->faceName, &FoundFamily, reinterpret_cast<std::intptr_t>(&found));
      if (found) {
        if (HFONT font = gfxTextCreateFont(c, f, 0)) {
          DeleteObject(font);
          break;
        }
      }
      at = cut + 1;
    }
  }
  // With no usable face list the name is cleared, and GDI then chooses a font by the other
  // attributes, such as family and weight.
  std::memset(f->faceName, 0, sizeof f->faceName);
  std::memcpy(f->faceName, last.data(), std::min<std::size_t>(last.size(), sizeof f->faceName - 1));
}

void gfxDestroyFontPriv(symFont* font) {
  if (font != nullptr) MemIfFree(&font->priv);
}

// --- Selection ----------------------------------------------------------------------
void gfxTextSelectFont(gfxContext* c, symFont* f, std::int32_t rotation) {
  if (f == nullptr) return;
  // Only the record's address, the rotation and the size are compared. A change of style or face
  // name in the same record is not noticed until one of these differs.
  if (c->fontRecord == f && c->fontRotation == rotation && c->fontSize == f->size) return;
  HFONT font = gfxTextCreateFont(c, f, rotation);
  if (font == nullptr) return;  // the previous font stays
  // The font must be on the DC before the metrics are read below, since both calls describe the
  // selected font.
  gfxSelectFont(c, font);
  c->fontRecord = f;
  c->fontRotation = rotation;
  c->fontSize = f->size;
  std::memset(c->fontMetrics, 0, sizeof c->fontMetrics);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(c->fontMetrics);
  if (GetOutlineTextMetricsA(c->dc, sizeof c->fontMetrics, otm) == 0) {
    // Fonts without outlines have no outline metrics. Zero marks that for the readers of Kept, and
    // the plain metrics are stored in the same place they would otherwise have.
    otm->otmSize = 0;
    GetTextMetricsA(c->dc, &otm->otmTextMetrics);
  }
}

symFont* gfxTextSelect(gfxContext* c, symDataText* item) {
  symPrimitive* p = item->primitive;
  symFont* f = FontOf(c, p);
  HDC dc = c->dc;
  // Same primitive and same font: colours and background mode are already set. Without a font
  // record the rotation does not matter, because no font is made from it.
  if (c->currentPrimitive == p && c->fontRecord == f &&
      (f == nullptr || (c->fontRotation == item->rotation && c->fontSize == f->size))) {
    // Needed even on the short path, because gfxTextDrawBoxed leaves the DC aligned to the top
    // left.
    SetTextAlign(dc, kBaselineCentre);
    return f;
  }
  c->currentPrimitive = p;
  gfxTextSelectFont(c, f, item->rotation);
  const auto* priv = static_cast<const gfxTextPriv*>(p->priv);
  if (priv != nullptr) {
    SetTextColor(dc, priv->colour);
    SetBkColor(dc, priv->background);
  }
  SetBkMode(dc, f != nullptr && (f->style & symFontOpaque) ? OPAQUE : TRANSPARENT);
  SetTextAlign(dc, kBaselineCentre);
  return f;
}

// --- Drawing --------------------------------------------------------------------------
void gfxTextOutShadow(gfxContext* c, std::int32_t x, std::int32_t y, const char* text, std::size_t n) {
  HDC dc = c->dc;
  const std::int64_t d = Step(c);
  const COLORREF colour = SetTextColor(dc, GetBkColor(dc));
  // The copy is drawn transparent so that it paints no cell background. The old mode is restored
  // before the real text, so an opaque font still fills its cell.
  const int mode = SetBkMode(dc, TRANSPARENT);
  TextOut8(dc, x + d, y + d, text, n);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  TextOut8(dc, x, y, text, n);
}

void gfxTextOutHalo(gfxContext* c, std::int32_t x, std::int32_t y, const char* text, std::size_t n) {
  HDC dc = c->dc;
  const std::int64_t d = Step(c);
  const COLORREF colour = SetTextColor(dc, GetBkColor(dc));
  const int mode = SetBkMode(dc, TRANSPARENT);
  // One copy for each neighbouring direction, scaled by d: with d = 2 they lie 2 pixels off, and
  // the text itself goes on top last.
  static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& a : kAround) TextOut8(dc, x + a[0] * d, y + a[1] * d, text, n);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  TextOut8(dc, x, y, text, n);
}

void gfxTextDrawNothing(gfxContext*, symData*) {}

void gfxTextDrawPlain(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataText*>(data);
  if (item->text == nullptr) return;
  gfxTextSelect(c, item);
  // The rotation is part of the selected font, so output needs only the anchor point.
  TextOut8(c->dc, item->x, item->y, item->text, std::strlen(item->text));
}

void gfxTextDrawShadow(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataText*>(data);
  if (item->text == nullptr) return;
  gfxTextSelect(c, item);
  gfxTextOutShadow(c, item->x, item->y, item->text, std::strlen(item->text));
}

void gfxTextDrawHalo(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataText*>(data);
  if (item->text == nullptr) return;
  gfxTextSelect(c, item);
  gfxTextOutHalo(c, item->x, item->y, item->text, std::strlen(item->text));
}

void gfxTextDrawBoxed(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataText*>(data);
  if (item->text == nullptr) return;
  symPrimitive* p = item->primitive;
  const symFont* f = gfxTextSelect(c, item);
  HDC dc = c->dc;
  // Lines are placed by their top left corner here, so the centred baseline alignment set by
  // gfxTextSelect is replaced.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const std::int64_t d = Step(c);
  const Effect effect = EffectOf(f);
  // k moves the start inwards. A halo also reaches left and up, so it needs d more there and 2 * d
  // between lines; a shadow reaches only right and down. With d = 2 and a line spacing of 3, a
  // halo gives k = 3 and spacing 7, a shadow k = 1 and spacing 5.
  std::int64_t k = 1, spacing = p->text.lineSpacing;
  if (effect == Effect::Halo) {
    k = d + 1;
    spacing += 2 * d;
  } else if (effect == Effect::Shadow) {
    spacing += d;
  }
  devPoint start;
  if (p->word == kBoxedWord) {
    // The margin scales with the text ratio and is rounded: 3 at 1.5 is 4.5 and becomes 5.
    const std::int64_t margin = static_cast<std::int64_t>(std::floor(p->text.margin * c->textDpiRatio + 0.5));
    start = devPoint{Clamp32(item->x + k + margin), Clamp32(item->y + k + margin)};
  } else {
    // corner[0] must have been filled in beforehand, as gfxSetBoxedTextMBR does, and is then
    // already turned with the box.
    start = devPoint{Clamp32(item->corner[0].x + k), Clamp32(item->corner[0].y + k)};
  }
  // Every line advances by the same amount, taken from the height of "A", whatever it contains.
  const std::int64_t step = Extent(dc, "A", 1).cy + spacing;
  const std::int32_t degrees = item->rotation / 10;
  std::int64_t down = 0;
  ForLines(item->text, [&](const char* line, std::size_t n) {
    devPoint at{start.x, Clamp32(start.y + down)};
    // Each line start is first laid out straight below the first one and then turned about it; the
    // font turns the glyphs themselves.
    if (degrees != 0) utlRotatePoints(&at, 1, degrees * kPi / 180.0, &start, &at);
    down += step;
    // An empty line draws nothing, but has already moved the next one down.
    if (n == 0) return;
    switch (effect) {
      case Effect::Halo: gfxTextOutHalo(c, at.x, at.y, line, n); break;
      case Effect::Shadow: gfxTextOutShadow(c, at.x, at.y, line, n); break;
      default: TextOut8(dc, at.x, at.y, line, n); break;
    }
  });
}

// --- Metrics and rectangles -------------------------------------------------------
std::uint32_t gfxGetTextExtent(gfxContext* c, symDataText* item) {
  if (c == nullptr || item == nullptr || item->text == nullptr) return 0;
  gfxTextSelect(c, item);
  const SIZE s = Extent(c->dc, item->text, std::strlen(item->text));
  // each half stays in its 16 bits: a wider text must not spill into the height
  const auto w = static_cast<std::uint32_t>(std::clamp<LONG>(s.cx, 0, 0xFFFF));
  const auto h = static_cast<std::uint32_t>(std::clamp<LONG>(s.cy, 0, 0xFFFF));
  // Height in the high half, width in the low half: 120 wide and 16 high gives 0x00100078. A
  // result of 0 also stands for missing arguments.
  return h << 16 | w;
}

void gfxSetBoxedTextMBR(gfxContext* c, symDataText* item, datRect* r, datPoint* corners) {
  if (c == nullptr || item == nullptr || r == nullptr) return;
  symPrimitive* p = item->primitive;
  const symFont* f = gfxTextSelect(c, item);
  const std::int64_t d = Step(c);
  const Effect effect = EffectOf(f);
  const std::int64_t extra = effect == Effect::Halo ? 2 * d : effect == Effect::Shadow ? d : 0;
  const std::int64_t spacing = p->text.lineSpacing + extra;
  std::int64_t width = 0, total = 0;
  ForLines(item->text, [&](const char* line, std::size_t n) {
    // An empty line is measured as a space so that it keeps its height.
    const SIZE s = n == 0 ? Extent(c->dc, " ", 1) : Extent(c->dc, line, n);
    width = std::max<std::int64_t>(width, s.cx);
    // Spacing is added after every line, including the last, so the bottom edge takes the line
    // spacing and d off again. Two lines of 16 with spacing 2 and a halo of d = 1 total 40, and
    // the bottom lies at y + 37.
    total += s.cy + spacing;
  });
  *r = datRect{item->x, item->y, Clamp32(std::int64_t{item->x} + extra + width),
               Clamp32(std::int64_t{item->y} - p->text.lineSpacing - d + total)};
  // The item's own corners are filled whether or not the caller asks for a copy, since
  // gfxTextDrawBoxed may start from them.
  Corners(r, item->corner, item->rotation / 10, devPoint{item->x, item->y});
  // A caller may pass the item's own array, which is already filled and must not be copied onto
  // itself.
  if (corners != nullptr && corners != item->corner) std::memcpy(corners, item->corner, sizeof item->corner);
}

// Measures through a temporary unrotated item, so r is the upright box. The selection on the
// context changes as it does for a draw.
void gfxGetBoxedTextMBR(gfxContext* c, symPrimitive* p, char* text, datPoint* position, datRect* r) {
  if (p == nullptr || position == nullptr) return;
  symDataText item;
  item.primitive = p;
  item.x = position->x;
  item.y = position->y;
  item.rotation = 0;
  item.text = text;
  gfxSetBoxedTextMBR(c, &item, r, nullptr);
}

void gfxGetGfxMetrics(gfxContext* c, symDataText* item, gfxMetrics* m) {
  if (m == nullptr) return;
  *m = gfxMetrics{};
  if (c == nullptr || item == nullptr || item->text == nullptr) return;
  symPrimitive* p = item->primitive;
  const symFont* f = gfxTextSelect(c, item);
  if (IsBoxed(p)) {
    datRect r{};
    gfxSetBoxedTextMBR(c, item, &r, nullptr);
    // The box edges count as part of the text, hence the 1 added to each difference.
    m->height = Clamp32(std::int64_t{r.bottom} - r.top + 1);
    m->width = Clamp32(std::int64_t{r.right} - r.left + 1);
    return;
  }
  const OUTLINETEXTMETRICA& otm = Kept(c);
  const TEXTMETRICA& tm = otm.otmTextMetrics;
  std::int32_t descent = 0, topGap = 0;
  if (otm.otmSize != 0 && (tm.tmPitchAndFamily & TMPF_TRUETYPE)) {
    // GDI reports the outline descent as a negative number. The top gap is what remains of the
    // cell: height 20, ascent 14 and descent -4 leave 2.
    descent = std::abs(otm.otmDescent);
    topGap = tm.tmHeight - otm.otmAscent - descent;
  } else {
    descent = tm.tmDescent;
    topGap = tm.tmInternalLeading;
  }
  const SIZE s = Extent(c->dc, item->text, std::strlen(item->text));
  // Layout bit 0x04 keeps the space below the baseline in the box. An underlined font keeps it
  // too, because its line is drawn there.
  const bool keep = (p->text.layout & 0x04) || (f != nullptr && (f->style & symFontUnderline));
  m->descent = keep ? descent : 0;
  m->descentCut = keep ? 0 : descent;
  m->topGap = (p->text.layout & 0x08) ? 0 : topGap;
  // With a cell of 20, a gap of 2 and a descent of 4 the height is 14, or 18 when the descent is
  // kept. Layout bit 0x08 leaves the gap in as well.
  m->height = s.cy - m->topGap - m->descentCut;
  m->width = s.cx;
  const Effect effect = EffectOf(f);
  const std::int32_t grow = effect == Effect::Halo ? 2 : effect == Effect::Shadow ? 1 : 0;
  m->height += grow;
  m->width += grow;
  m->overhang = tm.tmOverhang;
}

// Needs no context, so metrics taken once can be placed at many positions. For width 41, height
// 14, no overhang or descent, at (100, 50) and unrotated, the box is left 80, top 36, right 120,
// bottom 50.
void gfxTextSetMBR2(gfxMetrics* m, datPoint* position, int rotation, datRect* r, datPoint* corners) {
  if (m == nullptr || position == nullptr || r == nullptr) return;
  const std::int64_t left = std::int64_t{position->x} - ((std::int64_t{m->width} - m->overhang) >> 1);
  const std::int64_t bottom = std::int64_t{position->y} + m->descent;
  *r = datRect{Clamp32(left), Clamp32(bottom - m->height), Clamp32(left + m->width - (rotation == 0 ? 1 : 0)),
               Clamp32(bottom)};
  Corners(r, corners, rotation / 10, devPoint{position->x, position->y});
}

void gfxTextSetMBR(gfxContext* c, symDataText* item, datRect* r, datPoint* corners) {
  if (c == nullptr || item == nullptr || r == nullptr) return;
  if (IsBoxed(item->primitive)) {
    gfxSetBoxedTextMBR(c, item, r, corners);
    return;
  }
  // Labels are measured upright or at 45 degrees: a font turned by any
  // other angle has the same extent as one of those.
  const std::int32_t rotation = item->rotation;
  const bool quarter = rotation == 0 || rotation == 900 || rotation == 1800 || rotation == 2700;
  // The item is changed only for the measurement, since gfxGetGfxMetrics reads its rotation, and
  // is restored right after. An item at 300 is measured with the 450 font, but its box is turned
  // by 30 degrees. The next draw sees the different rotation and selects the right font again.
  if (!quarter) item->rotation = 450;
  gfxMetrics m{};
  gfxGetGfxMetrics(c, item, &m);
  item->rotation = rotation;
  datPoint at{item->x, item->y};
  gfxTextSetMBR2(&m, &at, rotation, r, corners);
}

void gfxTextGetCellRect(gfxContext* c, symDataText* item, datRect* r) {
  if (c == nullptr || item == nullptr || r == nullptr || item->text == nullptr) return;
  gfxTextSelect(c, item);
  const SIZE s = Extent(c->dc, item->text, std::strlen(item->text));
  const OUTLINETEXTMETRICA& otm = Kept(c);
  const std::int64_t e = otm.otmSize != 0 ? std::abs(otm.otmDescent) : otm.otmTextMetrics.tmDescent;
  // The full cell with one pixel around it, nothing cut off: a 40 by 20 text with descent 4 at
  // (100, 50) gives left 79, top 33, right 121, bottom 55.
  const std::int64_t left = std::int64_t{item->x} - s.cx / 2 - 1;
  *r = datRect{Clamp32(left), Clamp32(std::int64_t{item->y} - s.cy + e - 1), Clamp32(left + s.cx + 2),
               Clamp32(std::int64_t{item->y} + e + 1)};
  if (item->rotation != 0) Corners(r, nullptr, item->rotation / 10, devPoint{item->x, item->y});
}

// Blocks until the user closes the box, which has no owner window.
void gfxMsgBox(char* text) { MessageBoxA(nullptr, text, nullptr, 0); }
