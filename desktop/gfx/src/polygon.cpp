// Polygon primitives: the choice of draw function, solid, scan-line and
// 8 x 8 pattern-brush fills, and the bounding rectangles. The tiled
// transparent fill keeps its least form in pending.cpp for now; the symbol
// fill is in symfill.cpp.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "internal.h"
#include "ztutil/ztutil.h"

namespace {

std::uint32_t PrivColour(std::int32_t c) { return 0x02000000u | (static_cast<std::uint32_t>(c) & 0x00FFFFFFu); }

// The choice for a polygon with a pattern, `props` as gfxBmpGetProperties
// gives them; sets the span writer of the scan-line fills.
symDrawFn PatternChoice(const gfxContext* c, symPrimitive* p, unsigned props) {
  const bool eight = props & 1, transparent = props & 2, mono = props & 4;
  const std::uint32_t method = c->flags & gfxFlagTransparencyMask;
  // Method 2 wins when both bits are set; neither is method 0.
  auto throughMethod = [&](symDrawFn viaBlt, symDrawFn viaMask) -> symDrawFn {
    if (method & 2) return p->mode == 3 ? viaBlt : &gfxPolyDrawNothing;
    if (method & 4) return &gfxPolyDrawNothing;
    return viaMask;
  };
  if (!eight) {
    p->spanWriter = mono ? (transparent ? &gfxSpanTiledBrushMask : &gfxSpanTiledMonochrome)
                         : (transparent ? &gfxSpanTiledKeyed : &gfxSpanTiledBitmap);
    if (!transparent) return &gfxScanFillPolygon;
    return throughMethod(&gfxPolyDrawTiledTransparent, &gfxScanFillPolygon);
  }
  if (!mono) return transparent ? throughMethod(&gfxPolyDrawBrushTransparent, &gfxPolyDrawMaskedPattern)
                                : &gfxPolyDrawPatternBrush;
  return transparent ? throughMethod(&gfxPolyDrawBrushTransparent, &gfxPolyDrawMonoMasked) : &gfxPolyDrawMonoPattern;
}

}  // namespace

int gfxInitPolygonPriv(gfxContext* c, symPrimitive* p, symFeatTable* table) {
  MemIfFree(&p->priv);
  auto* priv = static_cast<gfxPolygonPriv*>(std::calloc(1, sizeof(gfxPolygonPriv)));
  if (priv == nullptr) return -1;
  p->priv = priv;
  const symPolygonFields& f = p->polygon;
  priv->colour = f.colour < 0 ? 0u : PrivColour(f.colour);
  priv->background = f.background < 0 ? 0x00FFFFFFu : PrivColour(f.background);
  priv->transparentBackground = f.background < 0 ? 1 : 0;
  if (p->mode == 5 || (p->flags & symFlagHidden)) {
    p->draw = &gfxPolyDrawNothing;
    return 0;
  }
  // Every negative index means no pattern: only -1 is documented, and
  // another would read before the bitmap array.
  if (f.bitmap >= 0) {
    const bool translucent = (p->mode & 0xA000) == 0xA000;
    const std::uint16_t mode = p->mode;
    if (translucent) p->mode = 3;
    const unsigned props = gfxBmpGetProperties(table, c, f.bitmap, f.background);
    symDrawFn draw = &gfxPolyDrawNothing;  // a pattern that cannot be realised draws nothing
    if (table != nullptr && f.bitmap < table->bitmapCount) {
      gfxBitmapImage image{};
      gfxHeaderCopy header;
      if (gfxLocateBitmap(table, f.bitmap, &image, &header)) draw = PatternChoice(c, p, props);
    }
    gfxInstallDraw(p, draw, translucent, mode, priv->savedDraw);
    return 0;
  }
  if (p->mode & 0x8000) {
    p->draw = &gfxPolyDrawScan;
    p->spanWriter = &gfxWritePixelRuns;
    p->flags |= symFlagPolySetUp;
    return 0;
  }
  if (f.symbolId != 65535) return gfxPolyInitSymbolFill(c, p, table);
  p->draw = &gfxPolyDrawSolid;
  return 0;
}

int gfxPolygonInit(gfxContext* c, symPrimitive* p, symFeatTable* table) { return gfxInitPolygonPriv(c, p, table); }

void gfxPolyDrawNothing(gfxContext*, symData*) {}

namespace {

// The common selection: the brush, no pen (the context's own is deleted),
// WINDING, and the mode's raster operation. Only when the primitive changes.
bool Select(gfxContext* c, symPrimitive* p, HBRUSH brush) {
  if (c->currentPrimitive == p) {
    if (brush != nullptr) DeleteObject(brush);
    return true;
  }
  if (brush == nullptr) return false;
  c->currentPrimitive = p;
  gfxSelectBrush(c, brush);
  gfxSelectPen(c, GetStockObject(NULL_PEN));
  SetPolyFillMode(c->dc, WINDING);
  gfxSetRop2(c->dc, p->mode);
  return true;
}

void Fill(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataPolygon*>(data);
  if (item->points == nullptr || item->count < 2) return;
  Polygon(c->dc, reinterpret_cast<const POINT*>(item->points), item->count);
}

// The pattern's plain bitmap, realised; null when it cannot be.
HBITMAP PlainPattern(gfxContext* c, symPrimitive* p) {
  symFeatTable* table = gfxGetFeatTable(c, p);
  if (table == nullptr || p->polygon.bitmap < 0 || p->polygon.bitmap >= table->bitmapCount) return nullptr;
  symBitmap* bitmap = &table->bitmaps[p->polygon.bitmap];
  if (gfxRealizeBitmap(c, bitmap, table, gfxKindPlain) != 0) return nullptr;
  return static_cast<gfxBitmapPriv*>(bitmap->priv)->plain;
}

}  // namespace

void gfxPolyDrawSolid(gfxContext* c, symData* data) {
  symPrimitive* p = data->primitive;
  const auto* priv = static_cast<const gfxPolygonPriv*>(p->priv);
  if (c->currentPrimitive != p && !Select(c, p, CreateSolidBrush(priv->colour))) return;
  Fill(c, data);
}

void gfxPolyDrawPatternBrush(gfxContext* c, symData* data) {
  if (c->flags & gfxFlagPolyFill) return;
  symPrimitive* p = data->primitive;
  if (c->currentPrimitive != p) {
    HBITMAP plain = PlainPattern(c, p);
    if (plain == nullptr) return;
    symFeatTable* table = gfxGetFeatTable(c, p);
    if (static_cast<gfxBitmapPriv*>(table->bitmaps[p->polygon.bitmap].priv)->bitCount == 1) {
      SetTextColor(c->dc, RGB(0, 0, 0));
      SetBkColor(c->dc, RGB(255, 255, 255));
    }
    if (!Select(c, p, CreatePatternBrush(plain))) return;
  }
  Fill(c, data);
}

void gfxPolyDrawMonoPattern(gfxContext* c, symData* data) {
  if (c->flags & gfxFlagPolyFill) return;
  symPrimitive* p = data->primitive;
  if (c->currentPrimitive != p) {
    HBITMAP plain = PlainPattern(c, p);
    if (plain == nullptr) return;
    const auto* priv = static_cast<const gfxPolygonPriv*>(p->priv);
    SetTextColor(c->dc, priv->colour);
    SetBkColor(c->dc, priv->background);
    if (!Select(c, p, CreatePatternBrush(plain))) return;
  }
  Fill(c, data);
}

// A two-colour 8 x 8 pattern whose background (the pattern's 1 bits) lets
// the destination show: the passes by mode make key pixels come out as the
// destination would under a pen that leaves it (or, in modes 2, 8, 11 and
// 14, inverts it), and pattern pixels as the mode draws the colour.
void gfxPolyDrawMonoMasked(gfxContext* c, symData* data) {
  if (c->flags & gfxFlagPolyFill) return;
  symPrimitive* p = data->primitive;
  const std::uint16_t mode = p->mode;
  if (mode == 5 || mode > 15) return;
  if (c->currentPrimitive != p) {
    HBITMAP plain = PlainPattern(c, p);
    if (plain == nullptr || !Select(c, p, CreatePatternBrush(plain))) return;
  }
  HDC dc = c->dc;
  const COLORREF colour = static_cast<const gfxPolygonPriv*>(p->priv)->colour;
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  auto pass = [&](COLORREF text, COLORREF background, std::uint16_t op) {
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    gfxSetRop2(dc, op);
    Fill(c, data);
  };
  switch (mode) {
    case 0: pass(black, white, 1); break;
    case 1: case 2: case 9: case 13: case 14: pass(colour, white, mode); break;
    case 3: pass(black, white, 1); pass(colour, black, 7); break;
    case 4: case 6: case 7: case 8: case 11: pass(colour, black, mode); break;
    case 10: pass(white, black, 6); break;
    case 12: pass(black, white, 1); pass(colour, white, 13); break;
    case 15: pass(white, black, 7); break;
    default: break;
  }
  // The next item of this primitive selects nothing: leave the mode's own
  // operation, as the common selection does.
  gfxSetRop2(dc, mode);
}

// A colour 8 x 8 pattern with a transparent colour, through the mask and
// keyed kinds of its bitmap: key pixels leave the destination as the mono
// masked fill does, the others take the mode applied to the pattern.
void gfxPolyDrawMaskedPattern(gfxContext* c, symData* data) {
  if (c->flags & gfxFlagPolyFill) return;
  symPrimitive* p = data->primitive;
  const std::uint16_t mode = p->mode;
  if (mode == 5 || mode > 15) return;
  symFeatTable* table = gfxGetFeatTable(c, p);
  if (table == nullptr || p->polygon.bitmap < 0 || p->polygon.bitmap >= table->bitmapCount) return;
  symBitmap* bitmap = &table->bitmaps[p->polygon.bitmap];
  unsigned kinds = gfxKindBlackKeyed;
  switch (mode) {
    case 0: case 10: case 15: kinds = gfxKindMask; break;
    case 1: case 2: case 9: case 13: case 14: kinds = gfxKindWhiteKeyed; break;
    case 3: kinds = gfxKindBlackKeyed | gfxKindMask; break;
    case 12: kinds = gfxKindWhiteKeyed | gfxKindMask; break;
    default: break;
  }
  if (gfxRealizeBitmap(c, bitmap, table, kinds) != 0) return;
  const auto* b = static_cast<const gfxBitmapPriv*>(bitmap->priv);
  const bool twoPasses = mode == 3 || mode == 12;
  HDC dc = c->dc;
  if (c->currentPrimitive != p) {
    HBITMAP main = (kinds & gfxKindWhiteKeyed) ? b->whiteKeyed : (kinds & gfxKindBlackKeyed) ? b->blackKeyed : b->mask;
    if (twoPasses) {
      HBRUSH second = CreatePatternBrush(b->mask);
      if (second == nullptr) return;
      if (c->secondBrush != nullptr) DeleteObject(c->secondBrush);
      c->secondBrush = second;
    }
    if (!Select(c, p, CreatePatternBrush(main))) return;
  }
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  std::uint16_t op = mode;
  switch (mode) {
    case 0: SetTextColor(dc, black), SetBkColor(dc, white), op = 1; break;
    case 10: SetTextColor(dc, white), SetBkColor(dc, black), op = 6; break;
    case 15: SetTextColor(dc, white), SetBkColor(dc, black), op = 7; break;
    case 3:
    case 12:
      if (c->secondBrush == nullptr) return;
      SelectObject(dc, c->secondBrush);
      SetBkColor(dc, white);
      SetTextColor(dc, black);
      gfxSetRop2(dc, 1);
      Fill(c, data);
      SelectObject(dc, c->brush);
      op = mode == 3 ? 7 : 13;
      break;
    default: break;
  }
  gfxSetRop2(dc, op);
  Fill(c, data);
  gfxSetRop2(dc, mode);
}

namespace {

// The fills through TransparentBlt: the polygon is filled with the pattern
// into a memory bitmap cleared to the key, which is then copied over the
// device with the key left out. The bitmap covers the polygon's clipped
// rectangle only, and the copy lands where the polygon is; the pattern
// keeps the device's tiling. `paint` fills the moved points into the
// memory context, whose brush is the key's and pen NULL_PEN.
template <class Paint>
void TransparentFill(gfxContext* c, symDataPolygon* item, Paint paint) {
  symPrimitive* p = item->primitive;
  if (item->points == nullptr || item->count < 2) return;
  symFeatTable* table = gfxGetFeatTable(c, p);
  if (table == nullptr || p->polygon.bitmap < 0 || p->polygon.bitmap >= table->bitmapCount) return;
  symBitmap* bitmap = &table->bitmaps[p->polygon.bitmap];
  if (gfxRealizeBitmap(c, bitmap, table, gfxKindPlain) != 0) return;
  const auto* b = static_cast<const gfxBitmapPriv*>(bitmap->priv);
  datRect r;
  gfxPolySetClippedMBR(c, item, &r);
  if (r.right < r.left || r.bottom < r.top) return;
  const std::int32_t w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  const auto* priv = static_cast<const gfxPolygonPriv*>(p->priv);
  const bool mono = b->bitCount == 1;
  const COLORREF key = mono ? (priv->background & 0x00FFFFFFu) : b->keyColour;
  c->currentPrimitive = nullptr;  // the device context's objects are not this fill's
  HDC memory = CreateCompatibleDC(c->dc);
  if (memory == nullptr) return;
  HBITMAP target = CreateCompatibleBitmap(c->dc, w, h);
  HBRUSH clear = CreateSolidBrush(key);
  if (target != nullptr && clear != nullptr) {
    HGDIOBJ oldBitmap = SelectObject(memory, target);
    HGDIOBJ oldPen = SelectObject(memory, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(memory, clear);
    SetROP2(memory, R2_COPYPEN);
    Rectangle(memory, 0, 0, w + 1, h + 1);
    if (mono) {
      SetTextColor(memory, priv->colour);
      SetBkColor(memory, key);
    }
    std::vector<POINT> moved(static_cast<std::size_t>(item->count));
    for (std::int32_t i = 0; i < item->count; ++i)
      moved[static_cast<std::size_t>(i)] = POINT{static_cast<LONG>(std::int64_t{item->points[i].x} - r.left),
                                                 static_cast<LONG>(std::int64_t{item->points[i].y} - r.top)};
    if (paint(memory, moved, r, w, h, *b)) c->transparentBlt(c->dc, r.left, r.top, w, h, memory, 0, 0, w, h, key);
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldPen);
    SelectObject(memory, oldBitmap);
  }
  if (clear != nullptr) DeleteObject(clear);
  if (target != nullptr) DeleteObject(target);
  DeleteDC(memory);
}

}  // namespace

// 8 x 8 patterns: a pattern brush fills the polygon.
void gfxPolyDrawBrushTransparent(gfxContext* c, symData* data) {
  TransparentFill(c, static_cast<symDataPolygon*>(data),
                  [](HDC memory, std::vector<POINT>& moved, const datRect& r, std::int32_t, std::int32_t,
                     const gfxBitmapPriv& b) {
                    HBRUSH pattern = CreatePatternBrush(b.plain);
                    if (pattern == nullptr) return false;
                    HGDIOBJ old = SelectObject(memory, pattern);
                    SetBrushOrgEx(memory, gfxTileMod(-std::int64_t{r.left}, 64), gfxTileMod(-std::int64_t{r.top}, 64),
                                  nullptr);
                    SetPolyFillMode(memory, WINDING);
                    Polygon(memory, moved.data(), static_cast<int>(moved.size()));
                    SelectObject(memory, old);
                    DeleteObject(pattern);
                    return true;
                  });
}

// Patterns of other sizes: the pattern is tiled over the memory bitmap
// through a clip region of the polygon (WINDING). A region that cannot be
// made draws nothing.
void gfxPolyDrawTiledTransparent(gfxContext* c, symData* data) {
  TransparentFill(c, static_cast<symDataPolygon*>(data),
                  [](HDC memory, std::vector<POINT>& moved, const datRect& r, std::int32_t w, std::int32_t h,
                     const gfxBitmapPriv& b) {
                    if (b.width < 1 || b.height < 1) return false;
                    HRGN region = CreatePolygonRgn(moved.data(), static_cast<int>(moved.size()), WINDING);
                    if (region == nullptr) return false;
                    SelectClipRgn(memory, region);
                    HDC source = CreateCompatibleDC(memory);
                    HGDIOBJ old = source != nullptr ? SelectObject(source, b.plain) : nullptr;
                    if (old != nullptr) {
                      // Tiles start where the device's tiling puts them.
                      const std::int32_t x0 = -gfxTileMod(r.left, b.width), y0 = -gfxTileMod(r.top, b.height);
                      for (std::int32_t y = y0; y < h; y += b.height)
                        for (std::int32_t x = x0; x < w; x += b.width)
                          BitBlt(memory, x, y, b.width, b.height, source, 0, 0, SRCCOPY);
                      SelectObject(source, old);
                    }
                    if (source != nullptr) DeleteDC(source);
                    SelectClipRgn(memory, nullptr);
                    DeleteObject(region);
                    return old != nullptr;
                  });
}

void gfxPolyDrawScan(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataPolygon*>(data);
  bool opened = false;
  if (c->dibSection == nullptr) {
    datRect r;
    gfxPolySetClippedMBR(c, item, &r);
    if (c->batchActive == 0 && r.right >= r.left && r.bottom >= r.top)
      opened = gfxBeginOffscreen(c, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 0) != 0;
  }
  gfxScanFillPolygon(c, item);
  if (opened) gfxEndOffscreen(c);
}

void gfxPolySetMBR(symDataPolygon* item, datRect* rect) {
  devRect box;
  utlPointsSetMBR(item->points, item->points == nullptr ? 0 : item->count, &box);
  *rect = datRect{box.left, box.top, box.right - 1, box.bottom - 1};
}

void gfxPolySetClippedMBR(gfxContext* c, symDataPolygon* item, datRect* rect) {
  gfxPolySetMBR(item, rect);
  const devRect& b = c->clipRegion != nullptr ? c->clipRect : c->deviceRect;
  rect->left = std::max(rect->left, b.left);
  rect->top = std::max(rect->top, b.top);
  rect->right = std::min(rect->right, b.right);
  rect->bottom = std::min(rect->bottom, b.bottom);
}
