// Span writers of pattern fills: the primitive's bitmap tiled from the
// device origin, each run drawn as one-pixel-high blits that wrap at the
// bitmap's right edge.
#include <algorithm>

#include "internal.h"

namespace {

// The realised plain bitmap of the primitive's pattern, selected into a
// memory DC for the length of one span call.
struct Pattern {
  gfxContext* c;
  HDC mem = nullptr;
  HGDIOBJ displaced = nullptr;
  std::int32_t width = 0, height = 0;
  HBITMAP plain = nullptr;

  Pattern(gfxContext* context, symPrimitive* p) : c(context) {
    symFeatTable* table = gfxGetFeatTable(c, p);
    const std::int32_t index = p->polygon.bitmap;
    if (table == nullptr || table->bitmaps == nullptr || index < 0 || index >= table->bitmapCount) return;
    symBitmap* bitmap = &table->bitmaps[index];
    if (gfxRealizeBitmap(c, bitmap, table, gfxKindPlain) != 0) return;
    const auto* priv = static_cast<const gfxBitmapPriv*>(bitmap->priv);
    if (priv == nullptr || priv->plain == nullptr || priv->width < 1 || priv->height < 1) return;
    mem = CreateCompatibleDC(c->dc);
    if (mem == nullptr) return;
    displaced = SelectObject(mem, priv->plain);
    plain = priv->plain;
    width = priv->width;
    height = priv->height;
  }
  ~Pattern() {
    if (mem == nullptr) return;
    SelectObject(mem, displaced);
    DeleteDC(mem);
  }
  bool Ok() const { return mem != nullptr && displaced != nullptr; }

  // Calls piece(x, y, n, sx, sy) for the pieces of every run.
  template <class F>
  void ForPieces(std::int32_t count, const devPoint* runs, const std::int32_t* lengths, F piece) const {
    for (std::int32_t i = 0; i < count; ++i) {
      std::int64_t x = runs[i].x;
      std::int64_t n = lengths[i];
      const std::int32_t sy = gfxTileMod(runs[i].y, height);
      std::int32_t sx = gfxTileMod(x, width);
      while (n > 0) {
        const std::int32_t len = static_cast<std::int32_t>(std::min<std::int64_t>(n, width - sx));
        piece(static_cast<std::int32_t>(x), runs[i].y, len, sx, sy);
        x += len;
        n -= len;
        sx = 0;
      }
    }
  }
};

// Monochrome sources on colour destinations: 0 takes the text colour, 1 the
// background; black and white make a mask's bits all zeros or all ones.
struct MaskColours {
  HDC dc;
  COLORREF text, back;
  explicit MaskColours(HDC d) : dc(d), text(SetTextColor(d, RGB(0, 0, 0))), back(SetBkColor(d, RGB(255, 255, 255))) {}
  ~MaskColours() {
    SetTextColor(dc, text);
    SetBkColor(dc, back);
  }
};

// A monochrome bitmap of `p`'s size: 1 where the pattern has `key`.
HBITMAP MaskOf(const Pattern& p, COLORREF key, HDC* maskDC) {
  HBITMAP mask = CreateBitmap(p.width, p.height, 1, 1, nullptr);
  if (mask == nullptr) return nullptr;
  *maskDC = CreateCompatibleDC(p.c->dc);
  if (*maskDC == nullptr) {
    DeleteObject(mask);
    return nullptr;
  }
  SelectObject(*maskDC, mask);
  const COLORREF back = SetBkColor(p.mem, key);
  BitBlt(*maskDC, 0, 0, p.width, p.height, p.mem, 0, 0, SRCCOPY);
  SetBkColor(p.mem, back);
  return mask;
}

void FreeMask(HDC maskDC, HBITMAP mask) {
  DeleteDC(maskDC);  // its own 1 x 1 bitmap goes with it; the mask is free again
  DeleteObject(mask);
}

}  // namespace

namespace {

// The pattern repeated across a strip as wide as the longest run plus one
// tile, in the pattern's own format: each run is then one blit from column
// (x mod width) of the strip, which gives the pixels the wrapping pieces
// would, with one GDI call a run instead of one a tile.
struct Strip {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ displaced = nullptr;
  std::int32_t span = 0;  // the longest piece one blit can take
  Strip(const Pattern& pat, std::int32_t count, const std::int32_t* lengths) {
    std::int64_t longest = 0;
    for (std::int32_t i = 0; i < count; ++i) longest = std::max<std::int64_t>(longest, lengths[i]);
    span = static_cast<std::int32_t>(std::min<std::int64_t>(longest, 4096));
    if (span <= pat.width) return;  // pieces do as well
    const std::int32_t width = span + pat.width;
    dc = CreateCompatibleDC(pat.mem);
    bitmap = dc ? CreateCompatibleBitmap(pat.mem, width, pat.height) : nullptr;
    if (bitmap == nullptr) return;
    displaced = SelectObject(dc, bitmap);
    for (std::int32_t x = 0; x < width; x += pat.width)
      BitBlt(dc, x, 0, std::min(pat.width, width - x), pat.height, pat.mem, 0, 0, SRCCOPY);
  }
  ~Strip() {
    if (displaced) SelectObject(dc, displaced);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  bool Ok() const { return displaced != nullptr; }
};

void TiledBlits(gfxContext* c, const Pattern& pat, std::int32_t count, const devPoint* runs,
                const std::int32_t* lengths, DWORD rop) {
  const Strip strip(pat, count, lengths);
  if (!strip.Ok()) {
    pat.ForPieces(count, runs, lengths, [&](std::int32_t x, std::int32_t y, std::int32_t n, std::int32_t sx,
                                            std::int32_t sy) { BitBlt(c->dc, x, y, n, 1, pat.mem, sx, sy, rop); });
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t x = runs[i].x;
    std::int64_t n = lengths[i];
    const std::int32_t sy = gfxTileMod(runs[i].y, pat.height);
    while (n > 0) {
      const std::int32_t len = static_cast<std::int32_t>(std::min<std::int64_t>(n, strip.span));
      BitBlt(c->dc, static_cast<std::int32_t>(x), runs[i].y, len, 1, strip.dc, gfxTileMod(x, pat.width), sy, rop);
      x += len;
      n -= len;
    }
  }
}

}  // namespace

void gfxSpanTiledBitmap(gfxContext* c, symPrimitive* p, std::int32_t count, const devPoint* runs,
                        const std::int32_t* lengths) {
  c->currentPrimitive = p;
  Pattern pat(c, p);
  if (!pat.Ok()) return;
  TiledBlits(c, pat, count, runs, lengths, gfxSourceRop(p->mode));
}

void gfxSpanTiledMonochrome(gfxContext* c, symPrimitive* p, std::int32_t count, const devPoint* runs,
                            const std::int32_t* lengths) {
  SetTextColor(c->dc, static_cast<COLORREF>(p->polygon.colour));
  SetBkColor(c->dc, static_cast<COLORREF>(p->polygon.background));
  gfxSpanTiledBitmap(c, p, count, runs, lengths);
}

void gfxSpanTiledBrushMask(gfxContext* c, symPrimitive* p, std::int32_t count, const devPoint* runs,
                           const std::int32_t* lengths) {
  c->currentPrimitive = p;
  Pattern pat(c, p);
  if (!pat.Ok()) return;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(p->polygon.colour));
  if (brush == nullptr) return;
  gfxSelectBrush(c, brush);
  // The mask: 1 where the pattern is black.
  SetTextColor(pat.mem, RGB(255, 255, 255));
  HDC maskDC = nullptr;
  HBITMAP mask = MaskOf(pat, RGB(0, 0, 0), &maskDC);
  if (mask == nullptr) return;
  const DWORD rop = gfxPatternThroughSourceRop(p->mode);
  {
    MaskColours colours(c->dc);
    pat.ForPieces(count, runs, lengths, [&](std::int32_t x, std::int32_t y, std::int32_t n, std::int32_t sx,
                                            std::int32_t sy) { BitBlt(c->dc, x, y, n, 1, maskDC, sx, sy, rop); });
  }
  FreeMask(maskDC, mask);
}

void gfxSpanTiledKeyed(gfxContext* c, symPrimitive* p, std::int32_t count, const devPoint* runs,
                       const std::int32_t* lengths) {
  c->currentPrimitive = p;
  Pattern pat(c, p);
  if (!pat.Ok()) return;
  // The key is the colour of the pattern's top-left pixel.
  const COLORREF key = GetPixel(pat.mem, 0, 0);
  HDC maskDC = nullptr;
  HBITMAP mask = MaskOf(pat, key, &maskDC);
  if (mask == nullptr) return;
  // A row of the device's format receives the mode's result before it is
  // put through the mask: key pixels keep the destination.
  HDC rowDC = CreateCompatibleDC(c->dc);
  HBITMAP row = rowDC ? CreateCompatibleBitmap(c->dc, pat.width, 1) : nullptr;
  if (row == nullptr) {
    if (rowDC) DeleteDC(rowDC);
    FreeMask(maskDC, mask);
    return;
  }
  HGDIOBJ rowOld = SelectObject(rowDC, row);
  const DWORD rop = gfxSourceRop(p->mode);
  {
    MaskColours colours(c->dc);
    MaskColours rowColours(rowDC);
    pat.ForPieces(count, runs, lengths, [&](std::int32_t x, std::int32_t y, std::int32_t n, std::int32_t sx,
                                            std::int32_t sy) {
      BitBlt(rowDC, 0, 0, n, 1, c->dc, x, y, SRCCOPY);
      BitBlt(rowDC, 0, 0, n, 1, pat.mem, sx, sy, rop);
      BitBlt(rowDC, 0, 0, n, 1, maskDC, sx, sy, 0x00220326);  // key pixels to 0
      BitBlt(c->dc, x, y, n, 1, maskDC, sx, sy, SRCAND);       // the rest to 0
      BitBlt(c->dc, x, y, n, 1, rowDC, 0, 0, SRCPAINT);
    });
  }
  SelectObject(rowDC, rowOld);
  DeleteObject(row);
  DeleteDC(rowDC);
  FreeMask(maskDC, mask);
}
