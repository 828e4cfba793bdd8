// Raster primitives: georeferenced images from the feature table or from
// the caller's image buffer, placed by the raster's projection and drawn
// with one of the sixteen raster operations, translucent or shaded.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "proj/proj.h"
#include "blitter.h"
#include "raster.h"
#include "scratch.h"
#include "ztutil/ztutil.h"

namespace {

// Two pi, one full turn in radians. gfxRasterChoosePath adds or subtracts it once, so that a
// rotation of -3.1416 passes the same half-turn test as 3.1416.
constexpr double kTurn = 6.283185307179586;

// Splits a colour in COLORREF order, red in the low byte, into three bytes: 0x00FF80 gives 0x80,
// 0xFF, 0. A negative colour means none was given, and the fallback r, g, b is stored instead.
void PutColour(std::uint8_t* out, std::int32_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (colour >= 0) {
    out[0] = static_cast<std::uint8_t>(colour & 0xFF);
    out[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  } else {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  }
}

COLORREF Colour1(const gfxRasterPriv* priv) { return RGB(priv->colour1[0], priv->colour1[1], priv->colour1[2]); }

bool IsNT(const gfxContext* c) { return c->osKind == 1; }
bool IsDisplay(const gfxContext* c) { return !(c->deviceFlags & gfxDeviceNotDisplay); }

// Rows of the source counted from the top of the image.
const std::uint8_t* SourceRow(const gfxRasterSource& s, std::int32_t y) {
  // In a bottom-up image the top row is stored last: with height 10, y = 0 is stored row 9. The
  // row is 64-bit so that its product with the stride cannot overflow 32 bits. y is not
  // range-checked here.
  const std::int64_t row = s.topDown ? y : s.height - 1 - y;
  return s.bits + row * s.stride;
}

}  // namespace

// --- Set-up ------------------------------------------------------------------------

int gfxInitRasterPriv(gfxContext*, symPrimitive* p) {
  // calloc leaves special, savedDraw and keyFromPrimitive at zero, and the code below sets them
  // only where they apply. A failed allocation returns before the primitive is touched, so its
  // earlier private data stays in place.
  auto* priv = static_cast<gfxRasterPriv*>(std::calloc(1, sizeof(gfxRasterPriv)));
  if (priv == nullptr) return -1;
  std::uint16_t remembered = 0;
  const bool translucent = (p->mode & gfxModeBlend) == gfxModeBlend;
  // A blended mode is put aside and replaced by 3. It comes back below only when the primitive is
  // not hidden; a hidden one keeps mode 3 and the plain draw function.
  if (translucent) {
    remembered = p->mode;
    p->mode = 3;
    priv->special = 1;
  } else if (gfxIsShade(p->mode)) {
    priv->special = 1;
  }
  PutColour(priv->colour1, p->raster.colour, 0, 0, 0);
  PutColour(priv->colour2, p->raster.secondColour, 255, 255, 255);
  p->draw = &gfxRasterDraw;
  // A first colour without a second makes the first one the transparent key, which
  // gfxLoadRasterSourceOf applies to sources without a key of their own. Colours 255 and -1 set
  // the flag; 255 and 0 do not.
  priv->keyFromPrimitive = p->raster.colour >= 0 && p->raster.secondColour < 0 ? 1 : 0;
  if (translucent && !(p->flags & symFlagHidden)) {
    // the low byte of the mode is the opacity the wrapper blends with
    p->mode = remembered;
    // The raster's own draw function is kept here because p->draw now names the translucent
    // wrapper.
    priv->savedDraw = &gfxRasterDraw;
    p->draw = &gfxDrawTranslucent;
  }
  MemIfFree(&p->priv);
  p->priv = priv;
  return 0;
}

int gfxRasterInit(gfxContext* c, symPrimitive* p) { return gfxInitRasterPriv(c, p); }

// Bounds all four corners, so a turned raster is covered too. Unlike gfxPolySetMBR, it keeps right
// and bottom as utlPointsSetMBR gives them, without taking one off.
void gfxRasterSetMBR(gfxContext*, symDataRaster* item, datRect* r) {
  devRect box;
  utlPointsSetMBR(item->corner, 4, &box);
  *r = datRect{box.left, box.top, box.right, box.bottom};
}

// --- Sources -----------------------------------------------------------------------

bool gfxRasterImageUsable(const rasterImage* image) {
  // The checks run in an order the later ones rely on: the depth must be known before the colour
  // count is compared with it, and the sides must be bounded before the sizes are multiplied.
  if (image == nullptr || image->bits == nullptr) return false;
  const std::int32_t bpp = image->bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (image->width <= 0 || image->height <= 0 || image->width > gfxMaxImageSide || image->height > gfxMaxImageSide)
    return false;
  if (std::int64_t{image->width} * image->height > gfxMaxImagePixels) return false;
  if (bpp <= 8) {
    // The table may hold at most one entry per index value: 2, 16 or 256 for 1, 4 or 8 bits. A
    // larger count would not fit the depth.
    if (image->colourCount < 0 || image->colourCount > (1 << bpp)) return false;
    // A 1-bit image may come without a table, since LoadBuffer can take its two colours from the
    // primitive. At 4 and 8 bits a count of zero is accepted, and the entries then stay black.
    if (bpp > 1 && image->colourCount > 0 && image->colours == nullptr) return false;
  }
  // The caller's buffer must hold every padded row, or drawing would read past its end. With rows
  // padded to four bytes, a 10 x 5 image of 24 bits has 30 bytes of pixels per row, needs 32 * 5 =
  // 160 in all, and is refused at 159.
  const std::int64_t need = std::int64_t{gfxDibStride(image->width, bpp)} * image->height;
  return need <= image->size;
}

namespace {

// The bits stay the table's property: temp is left null, so releasing the source does not free
// them.
bool LoadTable(gfxContext* c, const symPrimitive* p, gfxRasterSource* s) {
  gfxBitmapImage image{};
  if (p->raster.bitmap < 0 || !gfxLocateBitmap(gfxGetFeatTable(c, p), p->raster.bitmap, &image, &s->header)) return false;
  s->kind = 2;
  s->bitsPerPixel = image.bitCount;
  s->width = image.width;
  s->topDown = image.height < 0;
  // A negative height marks rows stored top first. It becomes positive here and topDown keeps the
  // order: -64 gives topDown and height 64.
  s->height = s->topDown ? -image.height : image.height;
  s->bits = image.bits;
  s->colourCount = image.bitCount <= 8 ? 1 << image.bitCount : 0;
  return true;
}

// The item's GDI bitmap: its format asked of GetDIBits, its bits read in
// that format into a temporary buffer, its colour table through a memory DC.
bool LoadGdiBitmap(gfxContext* c, const symDataRaster* item, gfxRasterSource* s) {
  auto* bitmap = static_cast<HBITMAP>(item->gdiBitmap);
  BITMAP bm{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0) return false;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > gfxMaxImageSide || bm.bmHeight > gfxMaxImageSide ||
      std::int64_t{bm.bmWidth} * bm.bmHeight > gfxMaxImagePixels)
    return false;
  HDC mem = CreateCompatibleDC(c->dc);
  if (mem == nullptr) return false;
  BITMAPINFOHEADER& h = s->header.header;
  // The header is cleared because GetDIBits, given no buffer and a zero bit count, only reports
  // the bitmap's format in it. h refers to the header inside s, so each change below also alters
  // what the drawing calls receive.
  h = BITMAPINFOHEADER{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  bool ok = GetDIBits(mem, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(&s->header),
                      DIB_RGB_COLORS) != 0;
  const int bpp = h.biBitCount;
  ok = ok && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
  if (ok) {
    s->kind = 0;
    s->bitsPerPixel = bpp;
    s->width = bm.bmWidth;
    s->height = bm.bmHeight;
    h.biHeight = bm.bmHeight;  // bottom-up rows
    // The rows are asked for uncompressed, whatever the query reported. At 16 bits this means the
    // 5-5-5 layout that gfxRasterSourcePixel decodes.
    h.biCompression = BI_RGB;
    s->colourCount = bpp <= 8 ? 1 << bpp : 0;
    h.biClrUsed = static_cast<DWORD>(s->colourCount);
    const std::size_t size = static_cast<std::size_t>(gfxDibStride(s->width, bpp)) * static_cast<std::size_t>(s->height);
    // The buffer belongs to s from here on. If the read below fails, gfxLoadRasterSourceOf frees
    // it through gfxReleaseRasterSource, so this function need not.
    s->temp = std::calloc(1, size);
    ok = s->temp != nullptr &&
         GetDIBits(mem, bitmap, 0, static_cast<UINT>(s->height), s->temp, reinterpret_cast<BITMAPINFO*>(&s->header),
                   DIB_RGB_COLORS) == s->height;
    // The bitmap is selected only after both GetDIBits calls, which need it outside any device
    // context. GetDIBColorTable works on DIB sections alone; for other bitmaps the colours written
    // by GetDIBits remain.
    if (ok && bpp <= 8) {
      // a section's own colours, where it has them
      HGDIOBJ old = SelectObject(mem, bitmap);
      if (old != nullptr) {
        GetDIBColorTable(mem, 0, static_cast<UINT>(s->colourCount), s->header.colours);
        SelectObject(mem, old);
      }
    }
    s->bits = static_cast<const std::uint8_t*>(s->temp);
    // The handle is borrowed from the item for DrawStretchBlt. Releasing the source forgets it
    // without deleting it.
    s->gdiBitmap = bitmap;
  }
  DeleteDC(mem);
  return ok;
}

// Describes the caller's image without copying its pixels, so the image must outlive the source. A
// header is built here because the image carries only separate fields; its positive height means
// bottom-up rows, matching topDown, which stays false.
bool LoadBuffer(const symPrimitive* p, const projRasterInfo* info, gfxRasterSource* s) {
  const auto* priv = static_cast<const gfxRasterPriv*>(p->priv);
  const rasterImage* image = info != nullptr ? info->image : nullptr;
  if (!gfxRasterImageUsable(image)) return false;
  BITMAPINFOHEADER& h = s->header.header;
  s->kind = 1;
  s->bitsPerPixel = image->bitsPerPixel;
  s->width = image->width;
  s->height = image->height;
  s->bits = image->bits;
  const std::int32_t bpp = image->bitsPerPixel;
  if (bpp <= 8) {
    s->colourCount = 1 << bpp;
    // A 1-bit image takes its colours from the primitive: 0 bits are colour1 and 1 bits colour2,
    // even if the image has a table. RGBQUAD begins with blue, hence the indices 2, 1, 0.
    if (bpp == 1 && priv != nullptr) {
      s->header.colours[0] = RGBQUAD{priv->colour1[2], priv->colour1[1], priv->colour1[0], 0};
      s->header.colours[1] = RGBQUAD{priv->colour2[2], priv->colour2[1], priv->colour2[0], 0};
    } else if (image->colours != nullptr) {
      // Copies no more entries than the depth allows. With 10 colours at 4 bits, entries 10 to 15
      // stay zero, that is black, from the clearing in gfxLoadRasterSourceOf.
      std::memcpy(s->header.colours, image->colours,
                  static_cast<std::size_t>(std::min(image->colourCount, s->colourCount)) * sizeof(RGBQUAD));
    }
  }
  h = BITMAPINFOHEADER{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = image->width;
  h.biHeight = image->height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  h.biClrUsed = bpp <= 8 ? static_cast<DWORD>(s->colourCount) : 0;
  // The image's own key takes precedence: gfxLoadRasterSourceOf uses the primitive's colour only
  // when hasKey is still false.
  if (image->hasKey) {
    s->hasKey = true;
    s->key = RGB(image->keyRed, image->keyGreen, image->keyBlue);
  }
  return true;
}

}  // namespace

// Loads one given kind of source: 0 the GDI bitmap, 1 the image buffer, 2 the table. It returns 1
// with s filled, and the caller must then call gfxReleaseRasterSource. When a load fails it
// returns 0 and s is left cleared.
int gfxLoadRasterSourceOf(gfxContext* c, symDataRaster* item, projRasterInfo* info, std::int32_t kind,
                          gfxRasterSource* s) {
  if (c == nullptr || item == nullptr || s == nullptr || item->primitive == nullptr) return 0;
  const symPrimitive* p = item->primitive;
  const auto* priv = static_cast<const gfxRasterPriv*>(p->priv);
  // Overwrites s without freeing anything, so a source that still owns a temporary buffer must be
  // released before it is passed in again. The loaders rely on the zeros for fields they do not
  // set, such as topDown and hasKey.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  bool ok = false;
  switch (kind) {
    case 0: ok = LoadGdiBitmap(c, item, s); break;
    case 1: ok = LoadBuffer(p, info, s); break;
    case 2: ok = LoadTable(c, p, s); break;
    default: break;
  }
  // A loader may fail after allocating its buffer, so the release here is needed as well as the
  // return value.
  if (!ok) {
    gfxReleaseRasterSource(s);
    return 0;
  }
  s->stride = gfxDibStride(s->width, s->bitsPerPixel);
  if (!s->hasKey && priv != nullptr && priv->keyFromPrimitive) {
    s->hasKey = true;
    s->key = Colour1(priv);
  }
  return 1;
}

// Sources in order: the table's bitmap the primitive names, the item's GDI
// bitmap, the image buffer.
int gfxLoadRasterSource(gfxContext* c, symDataRaster* item, projRasterInfo* info, gfxRasterSource* s) {
  if (c == nullptr || item == nullptr || s == nullptr || item->primitive == nullptr) return 0;
  // The kind is chosen once, with no fallback: if the table's bitmap is named but cannot be
  // loaded, the GDI bitmap and the image buffer are not tried.
  const std::int32_t kind = item->primitive->raster.bitmap >= 0 ? 2 : item->isGdiBitmap ? 0 : 1;
  return gfxLoadRasterSourceOf(c, item, info, kind, s);
}

// Frees only temp, the one thing a source owns; the bits of table and buffer sources belong to
// others. Clearing s afterwards keeps a second call from freeing the buffer twice.
void gfxReleaseRasterSource(gfxRasterSource* s) {
  if (s == nullptr) return;
  MemFreeTempBuf(s->temp);
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

bool gfxRasterHasKey(const gfxRasterSource* s) { return s != nullptr && s->hasKey; }
// The 0 returned for a null source is also the colour black, so the result means something only
// after gfxRasterHasKey has said yes.
COLORREF gfxRasterKeyColour(const gfxRasterSource* s) { return s != nullptr ? s->key : 0; }

// Reads one pixel as a COLORREF, with x and y counted from the top left of the image whatever the
// row order. The caller must keep both inside the image.
COLORREF gfxRasterSourcePixel(const gfxRasterSource& s, std::int32_t x, std::int32_t y) {
  const std::uint8_t* row = SourceRow(s, y);
  switch (s.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      const int bpp = s.bitsPerPixel;
      const std::int64_t bit = std::int64_t{x} * bpp;
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit
      // 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and the mask takes its low half; at 1 bit, x = 0
      // shifts by 7.
      const int shift = 8 - bpp - static_cast<int>(bit % 8);
      const int index = (row[bit / 8] >> shift) & ((1 << bpp) - 1);
      const RGBQUAD& q = s.header.colours[index];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 16: {
      const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      // Repeats the top bits of a 5-bit value in the low ones, so that the range reaches both
      // ends: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
      auto widen = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    // DIB pixels are stored blue first, so red is read from the third byte. The 32-bit case below
    // does the same and ignores the fourth byte.
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

// --- Geometry ----------------------------------------------------------------------

devRect gfxRasterDeviceRect(const gfxContext* c, const symDataRaster* item, const projRasterInfo* info) {
  // Without a projection the raster counts as kind 1. Kinds 1 and 17 lie between the item's first
  // two corners, and those are not sorted: left greater than right is what CrossesMeridian looks
  // for.
  const std::int32_t kind = info->projection != nullptr ? projGetRasterKind(info->projection) : 1;
  if (kind == 1 || kind == 17 || info->projection == nullptr)
    return devRect{item->corner[0].x, item->corner[0].y, item->corner[1].x, item->corner[1].y};
  devRect r = projGetDeviceRect(info->projection);
  // The projection's rectangle does not include the context's offset, while the item's corners are
  // used as they are. Only this branch therefore adds it.
  r.left += c->offsetX;
  r.right += c->offsetX;
  r.top += c->offsetY;
  r.bottom += c->offsetY;
  return r;
}

namespace {

// Rounds part / whole * size to the nearest integer, halves upward: 50 of 200 over a size of 101
// is 25.25, so 25. The whole must not be zero, which Piece ensures before it calls.
std::int32_t Proportion(std::int64_t part, std::int64_t whole, std::int32_t size) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(part) / static_cast<double>(whole) * size + 0.5));
}

}  // namespace

// A clip rectangle is widened by one pixel on each side, so 10, 10, 20, 20 becomes 9, 9, 21, 21.
// Without a clip region the device rectangle is used unchanged.
devRect gfxRasterBounds(const gfxContext* c) {
  if (c->clipRegion != nullptr)
    return devRect{c->clipRect.left - 1, c->clipRect.top - 1, c->clipRect.right + 1, c->clipRect.bottom + 1};
  return c->deviceRect;
}

namespace {

// One piece of the rectangle r (inclusive) showing source columns sx0 ..
// sx0 + sw0 of a width x height image: whole when inside the bounds, else
// clamped with the source in proportion, or whole into the unclamped
// rectangle under the ATI fix when the part starts at the corner. Empty
// when nothing is visible.
bool Piece(const gfxContext* c, const devRect& r, const devRect& b, std::int32_t sx0, std::int32_t sw0,
           std::int32_t height, gfxRasterPiece* out) {
  // Both edges are inclusive, so w and h are one less than the pixel counts and the pieces written
  // below use w + 1 and h + 1. They are 64-bit because the difference of two 32-bit edges can
  // overflow.
  const std::int64_t w = std::int64_t{r.right} - r.left, h = std::int64_t{r.bottom} - r.top;
  // Corners that coincide (or cross) leave nothing to scale into.
  if (w <= 0 || h <= 0 || sw0 <= 0) return false;
  if (r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom) {
    *out = gfxRasterPiece{r.left, r.top, static_cast<std::int32_t>(w + 1), static_cast<std::int32_t>(h + 1),
                          sx0, 0, sw0, height};
    return true;
  }
  const std::int64_t cl = std::max<std::int64_t>(r.left, b.left), cr = std::min<std::int64_t>(r.right, b.right);
  const std::int64_t ct = std::max<std::int64_t>(r.top, b.top), cb = std::min<std::int64_t>(r.bottom, b.bottom);
  if (cl > cr || ct > cb) return false;
  // Maps the visible part back to the source. For r from -100 to 300 with bounds 0 to 300 and 200
  // source columns, w is 400, sx = 100 / 400 * 200 = 50 and sw = 300 / 400 * 200 = 150, drawn at x
  // = 0 with width 301.
  const std::int32_t sx = Proportion(cl - r.left, w, sw0), sy = Proportion(ct - r.top, h, height);
  const std::int32_t sw = Proportion(cr - cl, w, sw0), sh = Proportion(cb - ct, h, height);
  // A part that begins at source 0, 0 is cut only at the right or bottom, or by too little to
  // round to a source pixel. The whole rectangle is then passed on, and cutting it is left to the
  // device context.
  if ((c->flags & gfxFlagATIFix) && sx == 0 && sy == 0) {
    *out = gfxRasterPiece{r.left, r.top, static_cast<std::int32_t>(w + 1), static_cast<std::int32_t>(h + 1),
                          sx0, 0, sw0, height};
    return true;
  }
  *out = gfxRasterPiece{static_cast<std::int32_t>(cl), static_cast<std::int32_t>(ct),
                        static_cast<std::int32_t>(cr - cl + 1), static_cast<std::int32_t>(cb - ct + 1),
                        sx0 + sx, sy, sw, sh};
  return true;
}

// Half a turn in the projection's geographic units: 180 degrees at 2^23 units each. The type is
// 64-bit because twice this value, used for the wrap in gfxRasterRect, does not fit a signed
// 32-bit integer.
constexpr std::int64_t kHalfTurnUnits = 0x5A000000;

// Whether the unrotated raster crosses the 180-degree meridian: its first
// corner lies right of its second, or both share one x where the
// geographic x is one of the two meridian marks.
bool CrossesMeridian(const gfxContext* c, const devRect& r, const projRasterInfo* info) {
  if (r.left > r.right) return true;
  if (r.left != r.right || info->projection == nullptr) return false;
  double gx = 0, gy = 0;
  // The offset is taken off first because the projection works without it, the reverse of what
  // gfxRasterDeviceRect adds.
  projDevToGeo(info->projection, r.left - c->offsetX, r.top - c->offsetY, &gx, &gy);
  const auto x = static_cast<std::uint32_t>(static_cast<std::int64_t>(gx));
  return x == 0x26000000u || x == 0xD9FFFFFFu;
}

}  // namespace

// Works out where the raster goes on the device and which source part each piece shows. It writes
// at most two pieces and returns their number; 0 means draw nothing. A caller with room for one
// piece never gets the cut at the meridian.
int gfxRasterRect(gfxRasterPiece* out, int maxPieces, gfxContext* c, symDataRaster* item, projRasterInfo* info) {
  if (out == nullptr || maxPieces < 1 || c == nullptr || item == nullptr || info == nullptr) return 0;
  gfxRasterSource s{};
  // The source is loaded only for its width and height and released at once, so callers that hold
  // a loaded source keep theirs untouched.
  if (!gfxLoadRasterSource(c, item, info, &s)) return 0;
  const std::int32_t width = s.width, height = s.height;
  gfxReleaseRasterSource(&s);
  devRect r = gfxRasterDeviceRect(c, item, info);
  if (gfxIsShade(item->primitive->mode) && c->offsetX == 0 && c->offsetY == 0) {
    --r.right;
    --r.bottom;
  }
  const devRect b = gfxRasterBounds(c);
  projObject* proj = info->projection;
  if (maxPieces >= 2 && proj != nullptr && CrossesMeridian(c, r, info)) {
    // West of the meridian: from the raster's west edge to 180 degrees
    // east; east of it: from 180 degrees west to the raster's east edge.
    // The source is cut where the meridian lies in the geographic extent.
    const std::int64_t west = proj->west, east = proj->east;
    // An extent whose east lies below its west wraps around, so a full turn is added. From 170 to
    // -170 degrees the span is -340 + 360 = 20; the meridian lies (180 - 170) / 20 = half way, and
    // a width of 200 is split at column 100.
    const std::int64_t span = east - west + (east < west ? 2 * kHalfTurnUnits : 0);
    if (span <= 0) return 0;
    const double cut = static_cast<double>(kHalfTurnUnits - west) / static_cast<double>(span) * width;
    // The clamp keeps the split inside the image. At 0 or at the full width one side has no source
    // columns, and Piece then rejects it.
    const std::int32_t split = static_cast<std::int32_t>(std::clamp(std::floor(cut + 0.5), 0.0, double(width)));
    double ex = 0, wx = 0, y = 0;
    projGeoToDev(proj, static_cast<double>(kHalfTurnUnits), 0, &ex, &y);
    projGeoToDev(proj, static_cast<double>(-kHalfTurnUnits), 0, &wx, &y);
    // Written as a negated test so that NaN is refused as well. The limit also keeps the rounded
    // values within 32 bits for the casts below.
    if (!(std::fabs(ex) < 1e9 && std::fabs(wx) < 1e9)) return 0;
    const devRect westPart{r.left, r.top, static_cast<std::int32_t>(std::lround(ex)) + c->offsetX - 1, r.bottom};
    const devRect eastPart{static_cast<std::int32_t>(std::lround(wx)) + c->offsetX, r.top, r.right, r.bottom};
    int n = 0;
    // n advances only for a visible piece, so the array has no gaps. When the west part is hidden,
    // the east part is stored in out[0].
    if (Piece(c, westPart, b, 0, split, height, &out[n])) ++n;
    if (Piece(c, eastPart, b, split, width - split, height, &out[n])) ++n;
    return n;
  }
  return Piece(c, r, b, 0, width, height, out) ? 1 : 0;
}

// With height 100, a piece of 30 rows from row 10 starts at 100 - 10 - 30 = 60 in a bottom-up DIB.
// A top-down source keeps 10.
int gfxDibSourceY(const gfxRasterSource& s, const gfxRasterPiece& piece) {
  // StretchDIBits counts a bottom-up DIB's rows from its bottom; the pieces
  // count from the top of the image.
  return s.topDown ? piece.srcY : s.height - piece.srcY - piece.srcHeight;
}

// --- Drawing -----------------------------------------------------------------------

namespace {

// Source raster operation and the passes of a 1-bit source drawn directly:
// bit 0 is the ink in colour1, bit 1 transparent.
struct MonoPass {
  // The colours given to 0 bits and 1 bits for one pass. DrawMonochrome writes them into the
  // colour table, so one set of bits can serve as a mask and as ink.
  COLORREF entry0, entry1;
  DWORD rop;
};

// Returns the number of passes, at most two, so the array needs room for two. Mode 5 and modes
// above 15 return 0 and nothing is drawn.
int MonoPasses(std::uint16_t mode, COLORREF colour1, MonoPass* passes) {
  constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
  const DWORD own = gfxSourceRop(mode);
  switch (mode) {
    // AND with black turns the ink black, while AND with white leaves the destination as it was.
    // Modes 3 and 12 use this same pass to clear the ink before adding colour.
    case 0: passes[0] = {kBlack, kWhite, SRCAND}; return 1;
    case 1:
    case 2:
    case 9:
    case 13:
    case 14: passes[0] = {colour1, kWhite, own}; return 1;
    case 3:
      passes[0] = {kBlack, kWhite, SRCAND};
      // OR puts colour1 into the cleared ink, and black adds nothing elsewhere. For a destination
      // byte 0xAA and a colour byte 0x30, ink goes 0xAA, 0, 0x30, and a transparent pixel stays
      // 0xAA through both passes.
      passes[1] = {colour1, kBlack, SRCPAINT};
      return 2;
    case 4:
    case 6:
    case 7:
    case 8:
    case 11: passes[0] = {colour1, kBlack, own}; return 1;
    // XOR with white inverts the destination under the ink, and XOR with black changes nothing.
    case 10: passes[0] = {kWhite, kBlack, SRCINVERT}; return 1;
    case 12:
      // The second pass keeps the transparent pixels white, as every keyed
      // path of this mode does: NOT S OR D leaves D under a white source.
      passes[0] = {kBlack, kWhite, SRCAND};
      // The ink is 0 after the first pass, so NOT S OR D leaves the inverse of colour1 there: 0x30
      // gives 0xCF.
      passes[1] = {colour1, kWhite, gfxSourceRop(13)};
      return 2;
    case 15: passes[0] = {kWhite, kBlack, SRCPAINT}; return 1;
    default: return 0;
  }
}

void StretchPieces(gfxContext* c, const gfxRasterSource& s, const gfxRasterPiece* pieces, int n, DWORD rop,
                   gfxHeaderCopy* header) {
  // The header comes apart from the source so that a caller can pass a changed colour table. Each
  // piece counts its rows from the top, hence the conversion by gfxDibSourceY.
  for (int i = 0; i < n; ++i) {
    const gfxRasterPiece& p = pieces[i];
    StretchDIBits(c->dc, p.x, p.y, p.width, p.height, p.srcX, gfxDibSourceY(s, p), p.srcWidth, p.srcHeight, s.bits,
                  reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, rop);
  }
}

void DrawStretchDIBits(gfxContext* c, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& src) {
  gfxRasterPiece pieces[2];
  const int n = gfxRasterRect(pieces, 2, c, item, info);
  if (n == 0) return;
  gfxRasterSource s = src;
  if (s.bitsPerPixel == 1) {
    SetTextColor(c->dc, RGB(0, 0, 0));
    SetBkColor(c->dc, RGB(255, 255, 255));
  }
  if (IsNT(c)) {
    // HALFTONE averages source pixels when shrinking. GDI asks for the brush origin to be set
    // after this mode is chosen, or the halftone brush may be misaligned.
    SetStretchBltMode(c->dc, HALFTONE);
    SetBrushOrgEx(c->dc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(c->dc, COLORONCOLOR);
  }
  StretchPieces(c, s, pieces, n, gfxSourceRop(item->primitive->mode), &s.header);
  // Leaves the context in COLORONCOLOR whichever mode was used, so HALFTONE does not carry over to
  // later stretches. The mode found on entry is not restored.
  SetStretchBltMode(c->dc, COLORONCOLOR);
}

void DrawMonochrome(gfxContext* c, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& src) {
  gfxRasterPiece pieces[2];
  const int n = gfxRasterRect(pieces, 2, c, item, info);
  if (n == 0) return;
  const auto* priv = static_cast<const gfxRasterPriv*>(item->primitive->priv);
  MonoPass passes[2];
  const int count = MonoPasses(item->primitive->mode, Colour1(priv), passes);
  // A copy, because each pass rewrites the first two colour entries and the caller's source must
  // keep its own. The pixel bits are shared, not copied.
  gfxRasterSource s = src;
  // Averaging would mix the ink entry with the transparent one, and the masks work only with the
  // two exact colours.
  SetStretchBltMode(c->dc, COLORONCOLOR);
  // Each pass covers all pieces before the next begins. In the two-pass modes the order matters,
  // since the second relies on the ink having been cleared.
  for (int k = 0; k < count; ++k) {
    auto quad = [](COLORREF v) { return RGBQUAD{GetBValue(v), GetGValue(v), GetRValue(v), 0}; };
    s.header.colours[0] = quad(passes[k].entry0);
    s.header.colours[1] = quad(passes[k].entry1);
    StretchPieces(c, s, pieces, n, passes[k].rop, &s.header);
  }
}

}  // namespace

// gfxRasterCompose is in compose.cpp.

gfxRasterPath gfxRasterChoosePath(const gfxContext* c, const symDataRaster* item, const projRasterInfo* info,
                                  const gfxRasterSource& s) {
  const symPrimitive* p = item->primitive;
  double rotation = info->projection != nullptr ? projGetRotation(info->projection) : 0.0;
  const bool rotated = rotation != 0.0;
  const bool special = (p->mode & 0x8000) != 0;
  const bool keyed = gfxRasterHasKey(&s);
  const std::uint32_t method = c->flags & gfxFlagTransparencyMask;
  // Method 4 draws no keyed raster at all, and this is settled before kind or rotation is
  // considered.
  if (keyed && method == 4) return gfxRasterPath::Nothing;
  const std::int32_t kind = info->projection != nullptr ? projGetRasterKind(info->projection) : 1;
  if (kind == 1 || kind == 17) {
    // PlgBlt takes no raster operation, so a turned raster avoids composition only on NT in mode
    // 3. Elsewhere a rotation, and everywhere a special mode, is composed.
    bool compose = special || (rotated && !(IsNT(c) && p->mode == 3));
    if (rotated && keyed && !compose) {
      if (rotation < 0) rotation += kTurn;
      if (rotation >= kTurn) rotation -= kTurn;
      // A keyed raster turned by about half a turn is composed too. The window of 3.139 to 3.144
      // allows for rounding around pi, after the lines above have brought the angle into one
      // positive turn.
      if (rotation > 3.139 && rotation < 3.144) compose = true;
    }
    if (compose) return !rotated && special ? gfxRasterPath::ComposeUnrotated : gfxRasterPath::ComposeGeneral;
    // DrawStretchBlt handles a key through transparentBlt, so a keyed bitmap comes here only under
    // method 2. Off the display, the bits already read by LoadGdiBitmap are used by the paths
    // below.
    if (item->isGdiBitmap && !rotated && IsDisplay(c) && (!keyed || method == 2)) return gfxRasterPath::StretchBlt;
    // A raster that is still turned here must be on NT, as others were composed above, so every
    // keyed raster reaching this test enters the branch.
    if (keyed && (IsNT(c) || !rotated)) {
      if (method != 2 && s.bitsPerPixel == 1) return gfxRasterPath::Monochrome;
      if (s.bitsPerPixel == 0) return gfxRasterPath::Nothing;
      return gfxRasterPath::KeyedBlitter;
    }
    // What remains turned is unkeyed, on NT and in mode 3, the plain copy that PlgBlt can do.
    if (rotated) return gfxRasterPath::PlgBlt;
    return gfxRasterPath::StretchDIBits;
  }
  if (kind == 2 || kind == 6 || kind == 7 || kind == 12 || kind == 16 || kind == 19)
    return !rotated && !special ? gfxRasterPath::StretchBlitter : gfxRasterPath::ComposeGeneral;
  // Kind 23 goes here whatever its rotation or mode; DrawWholeSource then uses the first two
  // corners and no projection.
  if (kind == 23) return gfxRasterPath::WholeSource;
  return gfxRasterPath::ComposeGeneral;
}

namespace {

// An unkeyed turned raster: the part of the source that shows stretched
// into a 32-bit section of the destination's size (the lengths of the
// turned sides), then PlgBlt to the three points of the turned geometry.
// The section is the thread's kept one (scratch.h); it need not be cleared
// when the stretch covers it, as the whole source pixels usually do.
void DrawPlgBlt(gfxContext* c, symDataRaster* item, projRasterInfo* info, gfxRasterSource& s) {
  gfxRasterTurn turn{};
  if (!gfxRasterRotatedGeometry(c, item, info, s, &turn)) return;
  // True when the stretch overwrites the whole section, in which case old content from an earlier
  // use cannot show. The sums are 64-bit so that a large destination does not overflow.
  const bool covered = turn.destX <= 0 && turn.destY <= 0 &&
                       std::int64_t{turn.destX} + turn.destWidth >= turn.width &&
                       std::int64_t{turn.destY} + turn.destHeight >= turn.height;
  const gfxScratchSection section = gfxTakeScratch(c->dc, turn.width, turn.height, covered);
  HDC mem = section.bitmap != nullptr ? CreateCompatibleDC(c->dc) : nullptr;
  if (mem != nullptr) {
    // The old bitmap is selected back before the context is deleted, so the kept section is free
    // again when it is returned to the scratch store.
    HGDIOBJ old = SelectObject(mem, section.bitmap);
    SetStretchBltMode(mem, COLORONCOLOR);
    const gfxRasterPiece part{turn.destX, turn.destY, turn.destWidth, turn.destHeight,
                              turn.srcX, turn.srcY, turn.srcWidth, turn.srcHeight};
    const int rows = StretchDIBits(mem, part.x, part.y, part.width, part.height, turn.srcX, gfxDibSourceY(s, part),
                                   turn.srcWidth, turn.srcHeight, s.bits, reinterpret_cast<const BITMAPINFO*>(&s.header),
                                   DIB_RGB_COLORS, SRCCOPY);
    // a stretch that failed wrote nothing: what a fresh section shows is 0
    if (rows == 0 && covered && section.bits != nullptr)
      std::memset(section.bits, 0, static_cast<std::size_t>(turn.width) * static_cast<std::size_t>(turn.height) * 4);
    PlgBlt(c->dc, turn.points, mem, 0, 0, turn.width, turn.height, nullptr, 0, 0);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  // Reached also when no bitmap or memory context could be had, so that each section taken is
  // given back.
  gfxReturnScratch(section);
}

// The item's GDI bitmap from a memory DC: each piece by StretchBlt with the
// mode's operation, or by TransparentBlt when the source has a key colour.
void DrawStretchBlt(gfxContext* c, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& s) {
  gfxRasterPiece pieces[2];
  const int n = gfxRasterRect(pieces, 2, c, item, info);
  // The number of pieces and the handle are checked before any GDI object is created, so this
  // return leaves nothing to clean up.
  if (n == 0 || s.gdiBitmap == nullptr) return;
  HDC mem = CreateCompatibleDC(c->dc);
  if (mem == nullptr) return;
  HGDIOBJ old = SelectObject(mem, s.gdiBitmap);
  // Selection fails when the bitmap is already selected into another device context. Nothing is
  // drawn then, but the memory context is still deleted.
  if (old != nullptr) {
    if (IsNT(c)) {
      SetStretchBltMode(c->dc, HALFTONE);
      SetBrushOrgEx(c->dc, 0, 0, nullptr);
    } else {
      SetStretchBltMode(c->dc, COLORONCOLOR);
    }
    for (int i = 0; i < n; ++i) {
      const gfxRasterPiece& p = pieces[i];
      if (s.hasKey) {
        // A memory context counts rows from the top, as the pieces do, so srcY needs no
        // gfxDibSourceY here. With a key, the mode's raster operation is not applied.
        c->transparentBlt(c->dc, p.x, p.y, p.width, p.height, mem, p.srcX, p.srcY, p.srcWidth, p.srcHeight, s.key);
      } else {
        StretchBlt(c->dc, p.x, p.y, p.width, p.height, mem, p.srcX, p.srcY, p.srcWidth, p.srcHeight,
                   gfxSourceRop(item->primitive->mode));
      }
    }
    SetStretchBltMode(c->dc, COLORONCOLOR);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
}

void DrawWholeSource(gfxContext* c, symDataRaster* item, gfxRasterSource& s) {
  SetStretchBltMode(c->dc, COLORONCOLOR);
  // Signed extents: crossed corners give negative sizes, which StretchDIBits draws mirrored. The
  // second corner is exclusive here, so x from 10 to 110 is 100 wide, where Piece would make it
  // 101.
  const std::int64_t w = std::int64_t{item->corner[1].x} - item->corner[0].x;
  const std::int64_t h = std::int64_t{item->corner[1].y} - item->corner[0].y;
  // The differences are taken in 64 bits and refused when they do not fit the int that
  // StretchDIBits takes, since a cast would change size and sign.
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX || w < INT32_MIN || h < INT32_MIN) return;
  StretchDIBits(c->dc, item->corner[0].x, item->corner[0].y, static_cast<int>(w), static_cast<int>(h), 0, 0, s.width,
                s.height, s.bits, reinterpret_cast<const BITMAPINFO*>(&s.header), DIB_RGB_COLORS,
                gfxSourceRop(item->primitive->mode));
}

}  // namespace

// Draws one raster: the projection info and the source are fetched once, gfxRasterChoosePath picks
// the way from them, and the chosen function works on that same loaded source.
void gfxRasterDraw(gfxContext* c, symData* data) {
  if (c == nullptr || data == nullptr || c->dataCallback == nullptr || data->primitive == nullptr) return;
  auto* item = static_cast<symDataRaster*>(data);
  projRasterInfo info{};
  gfxGetRasterProjInfo(c, item, &info);
  if (info.image == nullptr && item->primitive->raster.bitmap < 0) return;
  gfxRasterSource s{};
  if (!gfxLoadRasterSource(c, item, &info, &s)) return;
  switch (gfxRasterChoosePath(c, item, &info, s)) {
    case gfxRasterPath::Nothing: break;
    case gfxRasterPath::StretchDIBits: DrawStretchDIBits(c, item, &info, s); break;
    case gfxRasterPath::Monochrome: DrawMonochrome(c, item, &info, s); break;
    case gfxRasterPath::PlgBlt: DrawPlgBlt(c, item, &info, s); break;
    case gfxRasterPath::WholeSource: DrawWholeSource(c, item, s); break;
    case gfxRasterPath::ComposeUnrotated: gfxRasterCompose(c, item, &info, s, true); break;
    case gfxRasterPath::ComposeGeneral: {
      // Only kinds 1 and 17 without rotation can be composed as unrotated. Other kinds reach this
      // path at rotation 0 as well, so the angle alone does not decide it.
      const bool unrotatedCorners = info.projection == nullptr || projGetRotation(info.projection) == 0.0;
      const std::int32_t kind = info.projection != nullptr ? projGetRasterKind(info.projection) : 1;
      gfxRasterCompose(c, item, &info, s, unrotatedCorners && (kind == 1 || kind == 17));
      break;
    }
    case gfxRasterPath::StretchBlt: DrawStretchBlt(c, item, &info, s); break;
    case gfxRasterPath::KeyedBlitter: {
      // The blitter is told the kind of source already loaded. It may be null, and Draw runs only
      // after Prepare has succeeded; deleting a null pointer does nothing.
      gfxKeyedBlitter* blitter = gfxNewKeyedBlitter(c, item, &info, s.kind);
      if (blitter != nullptr && blitter->Prepare()) blitter->Draw();
      delete blitter;
      break;
    }
    case gfxRasterPath::StretchBlitter: {
      gfxStretchBlitter* blitter = gfxNewStretchBlitter(c, item, &info, gfxRasterHasKey(&s));
      if (blitter != nullptr && blitter->Prepare()) blitter->Draw();
      delete blitter;
      break;
    }
  }
  // Each case ends in break, not return, so this release is reached on every path. A new case must
  // do the same, or the temporary bits of a GDI bitmap would leak.
  gfxReleaseRasterSource(&s);
}
