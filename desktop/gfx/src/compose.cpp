// The rasters' pixel composition: each destination pixel of the raster's
// box takes the source pixel its position picks (by direct scaling of the
// item's corners, or through the projection), key pixels leave the
// destination, the rest are written with the mode (plain, shaded or
// blended).
//
// The pick of a pixel is defined by its own conversion in doubles (Pick
// below). Rows are picked faster without changing a single pick: direct
// scaling is stepped in exact integers, and the projected position, affine
// along a row, is stepped in doubles and compared with the pick's
// boundaries; only a position within a tiny margin of one is converted on
// its own. Plain pixels are written straight into the destination's DIB
// section where nothing but a clip rectangle stands between the two,
// instead of through a snapshot copied out and back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compose.h"
#include "internal.h"
#include "proj/proj.h"
#include "raster.h"
#include "ztutil/ztutil.h"

namespace {

bool gPixelByPixel = false;

constexpr double kFullTurn = 0xB4000000u;

// Sets the writer's colour for one pixel (the opacity stays the mode's).
void WriterColour(gfxPixelWriter* w, COLORREF colour) {
  w->colour = colour & 0x00FFFFFF;
  const int a = w->mode & 0xFF;
  w->premul[0] = a * GetRValue(w->colour);
  w->premul[1] = a * GetGValue(w->colour);
  w->premul[2] = a * GetBValue(w->colour);
}

// What decides the picks of one composition.
struct Geometry {
  const gfxContext* c = nullptr;
  const gfxRasterSource* s = nullptr;
  const projObject* proj = nullptr;
  bool direct = false;
  devRect r{};
  std::int64_t dw = 0, dh = 0;
  std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the area drawn, inclusive
  // the raster's geographic extent (east beyond west across the meridian)
  double west = 0, east = 0, north = 0, south = 0, scaleX = 0, scaleY = 0;

  // The source pixel of destination pixel (x, y), false outside the extent.
  bool Pick(std::int32_t x, std::int32_t y, std::int32_t* px, std::int32_t* py) const {
    std::int64_t sx = 0, sy = 0;
    if (direct) {
      sx = (std::int64_t{x} - r.left) * s->width / dw;
      sy = (std::int64_t{y} - r.top) * s->height / dh;
    } else {
      double gx = 0, gy = 0;
      projDevToGeo(proj, x - c->offsetX, y - c->offsetY, &gx, &gy);
      if (gx < west) gx += kFullTurn;
      if (gx < west || gx >= east || gy > north || gy <= south) return false;
      // inside the extent both offsets are positive: truncation is the floor
      sx = static_cast<std::int64_t>((gx - west) * scaleX + 0.5);
      sy = static_cast<std::int64_t>((north - gy) * scaleY + 0.5);
    }
    *px = static_cast<std::int32_t>(std::clamp<std::int64_t>(sx, 0, s->width - 1));
    *py = static_cast<std::int32_t>(std::clamp<std::int64_t>(sy, 0, s->height - 1));
    return true;
  }
};

// Where the composition writes: a DIB (the snapshot or the destination's
// own section) whose pixel (0, 0) is device pixel (ox, oy), written within
// [ax, ax + aw) x [ay, ay + ah); or, without one, the DC pixel by pixel.
struct Target {
  bool dib = false;
  gfxPixelWriter w{};
  std::int32_t ox = 0, oy = 0;
  std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
};

// The composition as it always was: each pixel projected and written on its
// own.
void ComposeEachPixel(gfxContext* c, const Geometry& g, Target& t, std::uint16_t mode) {
  const gfxRasterSource& s = *g.s;
  gfxPixelWriter& w = t.w;
  const bool plain = t.dib && !w.sixteen && !(mode & 0x8000);
  for (std::int32_t y = g.y0; y <= g.y1; ++y)
    for (std::int32_t x = g.x0; x <= g.x1; ++x) {
      std::int32_t sx = 0, sy = 0;
      if (!g.Pick(x, y, &sx, &sy)) continue;
      const COLORREF v = gfxRasterSourcePixel(s, sx, sy);
      if (s.hasKey && v == s.key) continue;
      if (t.dib) {
        if (x < t.ax || y < t.ay || x >= t.ax + t.aw || y >= t.ay + t.ah) continue;
        w.x = x - t.ox;
        w.y = y - t.oy;
        w.offset = gfxDibOffset(w, w.x, w.y);
        if (plain) {
          // what gfxWriteDibPixel writes for a mode that neither shades nor
          // blends: the colour's bytes, blue first
          std::uint8_t* out = w.bits + w.offset;
          out[0] = GetBValue(v);
          out[1] = GetGValue(v);
          out[2] = GetRValue(v);
          continue;
        }
        WriterColour(&w, v);
        gfxWriteDibPixel(&w);
      } else {
        gfxShadePixel(c->dc, x, y, v, mode);
      }
    }
}

// The projected position of a pixel in source columns and rows (plus one
// half, as the pick rounds), stepped along a row: with ax = x - offsetX -
// window centre x and ay likewise,
//   fx = (cx - west) sX + 1/2 + (sX / ppuX) (ax cos - ay sin)
//   fy = (north - cy) sY + 1/2 + (sY / ppuY) (ax sin + ay cos)
// exactly, in real numbers, where the pick converts through geographic
// positions in doubles. Every quantity in either computation is at most T
// (in source pixels), and each is rounded a few dozen times at most, so the
// two differ by less than 2^-46 T; `margin` is 2^-40 T. A position further
// than the margin from every boundary of the pick (a whole column or row,
// the extent's edges, the meridian's wrap) picks what the doubles pick.
struct Stepper {
  bool usable = false;
  double originX = 0, originY = 0;  // the device position where ax = ay = 0
  double fx0 = 0, fxx = 0, fxy = 0, fy0 = 0, fyx = 0, fyy = 0;
  double wrap = 0;              // the full turn in source columns
  double endX = 0, endY = 0;    // the extent's far edges, east and south
  double margin = 0;

  explicit Stepper(const Geometry& g) {
    if (g.direct) return;
    const projObject* p = g.proj;
    double cs = 0, sn = 0;
    projRotationTerms(p->rotation, &cs, &sn);
    originX = static_cast<double>(g.c->offsetX) + p->windowCentre.x;
    originY = static_cast<double>(g.c->offsetY) + p->windowCentre.y;
    const double kx = g.scaleX / p->pixelsPerUnitX, ky = g.scaleY / p->pixelsPerUnitY;
    fx0 = (p->centreGeoX - g.west) * g.scaleX + 0.5;
    fxx = kx * cs;
    fxy = -kx * sn;
    fy0 = (g.north - p->centreGeoY) * g.scaleY + 0.5;
    fyx = ky * sn;
    fyy = ky * cs;
    wrap = kFullTurn * g.scaleX;
    endX = (g.east - g.west) * g.scaleX + 0.5;
    endY = (g.north - g.south) * g.scaleY + 0.5;
    const double reachX = std::max(std::abs(g.x0 - originX), std::abs(g.x1 - originX));
    const double reachY = std::max(std::abs(g.y0 - originY), std::abs(g.y1 - originY));
    const double t =
        g.scaleX * (std::abs(p->centreGeoX) + std::abs(g.west) + std::abs(g.east) + kFullTurn) +
        g.scaleY * (std::abs(p->centreGeoY) + std::abs(g.north) + std::abs(g.south)) +
        (std::abs(kx) + std::abs(ky)) * (std::abs(cs) + std::abs(sn)) * (reachX + reachY) + g.s->width + g.s->height + 1;
    margin = std::ldexp(t, -40);
    // Far-off or broken projections (infinities, NaN) are picked pixel by
    // pixel.
    usable = std::isfinite(t) && std::isfinite(fx0) && std::isfinite(fy0) && std::isfinite(fxx) &&
             std::isfinite(fxy) && std::isfinite(fyx) && std::isfinite(fyy) && std::isfinite(wrap) &&
             margin < std::ldexp(1.0, -12);
  }

  // Columns and rows of pixels xa..xb of row y: -1 outside the extent.
  void Row(const Geometry& g, std::int32_t y, std::int32_t xa, std::int32_t xb, std::int32_t* cols,
           std::int32_t* rows) const {
    const double ay = y - originY;
    const double rx = fx0 + fxy * ay, ry = fy0 + fyy * ay;
    const double lo = 0.5 - margin, hi = 0.5 + margin;
    const std::int64_t w1 = g.s->width - 1, h1 = g.s->height - 1;
    for (std::int32_t x = xa; x <= xb; ++x) {
      std::int32_t* col = cols + (x - xa);
      std::int32_t* row = rows + (x - xa);
      const double ax = x - originX;
      double fx = rx + fxx * ax;
      const double fy = ry + fyx * ax;
      if (fx < hi) {  // the conversion's position lies west of the extent: wrapped
        if (fx > lo) goto slow;
        fx += wrap;
      }
      if (std::abs(fx - 0.5) <= margin || std::abs(fx - endX) <= margin || std::abs(fy - 0.5) <= margin ||
          std::abs(fy - endY) <= margin)
        goto slow;
      if (fx < 0.5 || fx >= endX || fy < 0.5 || fy >= endY) {
        *col = -1;
        continue;
      }
      {
        const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
        const double ex = fx - static_cast<double>(ix), ey = fy - static_cast<double>(iy);
        if (ex < margin || ex > 1.0 - margin || ey < margin || ey > 1.0 - margin) goto slow;
        *col = static_cast<std::int32_t>(std::min(ix, w1));
        *row = static_cast<std::int32_t>(std::min(iy, h1));
        continue;
      }
    slow:
      if (!g.Pick(x, y, col, row)) *col = -1;
    }
  }
};

// Columns of direct scaling, (x - left) width / (right - left), stepped as
// an exact quotient and remainder.
void DirectRow(const Geometry& g, std::int32_t y, std::int32_t xa, std::int32_t xb, std::int32_t* cols,
               std::int32_t* rows) {
  const std::int64_t width = g.s->width;
  const std::int64_t sy = std::min<std::int64_t>((std::int64_t{y} - g.r.top) * g.s->height / g.dh, g.s->height - 1);
  // xa is not left of the rectangle: the numerator is not negative
  const std::int64_t num = (std::int64_t{xa} - g.r.left) * width;
  std::int64_t q = num / g.dw, rem = num % g.dw;
  const std::int64_t dq = width / g.dw, dr = width % g.dw;
  for (std::int32_t x = xa; x <= xb; ++x) {
    cols[x - xa] = static_cast<std::int32_t>(std::min(q, width - 1));
    rows[x - xa] = static_cast<std::int32_t>(sy);
    q += dq;
    rem += dr;
    if (rem >= g.dw) {
      rem -= g.dw;
      ++q;
    }
  }
}

// Source pixels as colours, one reader per bit count.
template <int Bits>
struct Reader {
  const gfxRasterSource& s;
  COLORREF table[256];
  explicit Reader(const gfxRasterSource& src) : s(src) {
    if constexpr (Bits <= 8) {
      for (int i = 0; i < (1 << Bits); ++i) {
        const RGBQUAD& q = s.header.colours[i];
        table[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
  }
  COLORREF operator()(std::int32_t x, std::int32_t y) const {
    const std::int64_t r = s.topDown ? y : s.height - 1 - y;
    const std::uint8_t* row = s.bits + r * s.stride;
    if constexpr (Bits == 24) {
      const std::uint8_t* p = row + 3 * std::int64_t{x};
      return RGB(p[2], p[1], p[0]);
    } else if constexpr (Bits == 32) {
      const std::uint8_t* p = row + 4 * std::int64_t{x};
      return RGB(p[2], p[1], p[0]);
    } else if constexpr (Bits == 16) {
      const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      auto widen = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    } else {
      const std::int64_t bit = std::int64_t{x} * Bits;
      const int shift = 8 - Bits - static_cast<int>(bit % 8);
      return table[(row[bit / 8] >> shift) & ((1 << Bits) - 1)];
    }
  }
};

// Writes pixels xa..xb of row y (device coordinates) from their picks.
template <int Bits>
void WriteRow(const Reader<Bits>& read, Target& t, bool plain, std::int32_t y, std::int32_t xa, std::int32_t xb,
              const std::int32_t* cols, const std::int32_t* rows) {
  const gfxRasterSource& s = read.s;
  gfxPixelWriter& w = t.w;
  w.y = y - t.oy;
  const std::uint32_t rowOffset = gfxDibOffset(w, 0, w.y);
  const std::uint32_t step = static_cast<std::uint32_t>(w.bytesPerPixel);
  std::uint8_t* base = w.bits + rowOffset;
  for (std::int32_t x = xa; x <= xb; ++x) {
    const std::int32_t sx = cols[x - xa];
    if (sx < 0) continue;
    const COLORREF v = read(sx, rows[x - xa]);
    if (s.hasKey && v == s.key) continue;
    const std::uint32_t dx = static_cast<std::uint32_t>(x - t.ox);
    if (plain) {
      std::uint8_t* out = base + dx * step;
      out[0] = GetBValue(v);
      out[1] = GetGValue(v);
      out[2] = GetRValue(v);
      continue;
    }
    w.x = static_cast<std::int32_t>(dx);
    w.offset = rowOffset + dx * step;
    WriterColour(&w, v);
    gfxWriteDibPixel(&w);
  }
}

template <int Bits>
void ComposeRows(const Geometry& g, Target& t, std::uint16_t mode) {
  const Reader<Bits> read(*g.s);
  const Stepper step(g);
  const bool plain = !t.w.sixteen && !(mode & 0x8000);
  const std::int32_t xa = std::max(g.x0, t.ax), xb = std::min<std::int32_t>(g.x1, t.ax + t.aw - 1);
  const std::int32_t ya = std::max(g.y0, t.ay), yb = std::min<std::int32_t>(g.y1, t.ay + t.ah - 1);
  if (xa > xb || ya > yb) return;
  std::vector<std::int32_t> cols(static_cast<std::size_t>(xb - xa) + 1), rows(cols.size());
  for (std::int32_t y = ya; y <= yb; ++y) {
    if (g.direct) {
      DirectRow(g, y, xa, xb, cols.data(), rows.data());
    } else if (step.usable) {
      step.Row(g, y, xa, xb, cols.data(), rows.data());
    } else {
      for (std::int32_t x = xa; x <= xb; ++x)
        if (!g.Pick(x, y, &cols[x - xa], &rows[x - xa])) cols[x - xa] = -1;
    }
    WriteRow(read, t, plain, y, xa, xb, cols.data(), rows.data());
  }
}

void ComposeRows(const Geometry& g, Target& t, std::uint16_t mode) {
  switch (g.s->bitsPerPixel) {
    case 1: ComposeRows<1>(g, t, mode); break;
    case 4: ComposeRows<4>(g, t, mode); break;
    case 8: ComposeRows<8>(g, t, mode); break;
    case 16: ComposeRows<16>(g, t, mode); break;
    case 24: ComposeRows<24>(g, t, mode); break;
    default: ComposeRows<32>(g, t, mode); break;
  }
}

// The destination's own bits, where writing them is what a snapshot copied
// back would give: a 24 or 32-bit BI_RGB section behind at most a clip
// rectangle (the writes are kept inside it), not holding the source.
bool OwnSection(const gfxContext* c, HBITMAP current, const gfxRasterSource& s, const Geometry& g,
                std::uint16_t mode, Target* t) {
  DIBSECTION ds{};
  if (GetObjectA(current, sizeof ds, &ds) != sizeof ds) return false;
  const WORD bpp = ds.dsBmih.biBitCount;
  if ((bpp != 24 && bpp != 32) || ds.dsBmih.biCompression != BI_RGB) return false;
  RECT clip{};
  if (GetClipBox(c->dc, &clip) != SIMPLEREGION) return false;
  if (!gfxPixelWriterInit(&t->w, ds, 0, mode)) return false;
  const std::uint8_t* bits = t->w.bits;
  const std::uint8_t* sourceEnd = s.bits + std::int64_t{s.stride} * s.height;
  if (s.bits < bits + t->w.imageSize && bits < sourceEnd) return false;
  t->dib = true;
  t->ox = 0;
  t->oy = 0;
  t->ax = std::max<std::int32_t>({g.x0, clip.left, 0});
  t->ay = std::max<std::int32_t>({g.y0, clip.top, 0});
  t->aw = std::min<std::int32_t>({g.x1 + 1, clip.right, t->w.width}) - t->ax;
  t->ah = std::min<std::int32_t>({g.y1 + 1, clip.bottom, t->w.height}) - t->ay;
  return true;
}

}  // namespace

namespace gfxtesting {
void ComposePixelByPixel(bool on) { gPixelByPixel = on; }
}  // namespace gfxtesting

void gfxRasterCompose(gfxContext* c, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& s,
                      bool direct) {
  const symPrimitive* p = item->primitive;
  Geometry g;
  g.c = c;
  g.s = &s;
  g.direct = direct;
  g.r = gfxRasterDeviceRect(c, item, info);
  g.proj = info->projection;
  if (!direct && g.proj == nullptr) return;
  if (direct && gfxIsShade(p->mode) && c->offsetX == 0 && c->offsetY == 0) {
    // the same rectangle as the direct paths take
    --g.r.right;
    --g.r.bottom;
  }
  g.dw = std::int64_t{g.r.right} - g.r.left;
  g.dh = std::int64_t{g.r.bottom} - g.r.top;
  // Coinciding corners leave nothing to scale into.
  if (direct && (g.dw <= 0 || g.dh <= 0)) return;
  // The area drawn: the raster's device box (all four corners when turned)
  // clamped to the bounds.
  devRect box = g.r;
  if (!direct) {
    utlPointsSetMBR(item->corner, 4, &box);
  }
  const devRect b = gfxRasterBounds(c);
  g.x0 = std::max(box.left, b.left);
  g.x1 = std::min(box.right, b.right);
  g.y0 = std::max(box.top, b.top);
  g.y1 = std::min(box.bottom, b.bottom);
  if (g.x0 > g.x1 || g.y0 > g.y1) return;
  // The raster's geographic extent, east beyond west across the meridian
  // (checked before anything is made that would need freeing).
  if (!direct) {
    g.west = g.proj->west;
    g.east = g.proj->east;
    g.north = g.proj->north;
    g.south = g.proj->south;
    if (g.east < g.west) g.east += kFullTurn;
    if (g.east <= g.west || g.north <= g.south) return;
    g.scaleX = s.width / (g.east - g.west);
    g.scaleY = s.height / (g.north - g.south);
  }
  GdiFlush();
  HBITMAP current = static_cast<HBITMAP>(GetCurrentObject(c->dc, OBJ_BITMAP));
  BITMAP bm{};
  Target t;
  const bool readable =
      current != nullptr && GetObjectA(current, sizeof bm, &bm) != 0 && !(bm.bmWidth == 1 && bm.bmHeight == 1);
  if (readable && !gPixelByPixel && OwnSection(c, current, s, g, p->mode, &t)) {
    if (t.aw > 0 && t.ah > 0) ComposeRows(g, t, p->mode);
    return;
  }
  // A snapshot of the area at 24 bits or more, clamped to the DC's bitmap.
  HDC snapDC = nullptr;
  HBITMAP snap = nullptr;
  HGDIOBJ displaced = nullptr;
  t = Target{};
  if (readable) {
    t.ox = t.ax = std::max(0, g.x0);
    t.oy = t.ay = std::max(0, g.y0);
    t.aw = std::min(g.x1 + 1, bm.bmWidth) - t.ax;
    t.ah = std::min(g.y1 + 1, bm.bmHeight) - t.ay;
    if (t.aw <= 0 || t.ah <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = t.aw;
    bi.bmiHeader.biHeight = t.ah;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(std::max<int>(24, bm.bmBitsPixel) == 24 ? 24 : 32);
    void* bits = nullptr;
    snap = CreateDIBSection(c->dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    snapDC = snap != nullptr ? CreateCompatibleDC(c->dc) : nullptr;
    DIBSECTION ds{};
    if (snapDC != nullptr && GetObjectA(snap, sizeof ds, &ds) == sizeof ds) {
      displaced = SelectObject(snapDC, snap);
      BitBlt(snapDC, 0, 0, t.aw, t.ah, c->dc, t.ax, t.ay, SRCCOPY);
      gfxPixelWriterInit(&t.w, ds, 0, p->mode);
      t.dib = true;
    } else {
      if (snapDC != nullptr) DeleteDC(snapDC);
      if (snap != nullptr) DeleteObject(snap);
      snapDC = nullptr;
      snap = nullptr;
    }
  }
  if (gPixelByPixel || !t.dib) {
    ComposeEachPixel(c, g, t, p->mode);
  } else {
    ComposeRows(g, t, p->mode);
  }
  if (snap != nullptr) {
    BitBlt(c->dc, t.ax, t.ay, t.aw, t.ah, snapDC, 0, 0, SRCCOPY);
    SelectObject(snapDC, displaced);
    DeleteDC(snapDC);
    DeleteObject(snap);
  }
}
