// Lines, filled shapes, pixels and blits.
#include <algorithm>
#include <cmath>

#include "internal.h"

namespace platform::gdi {
namespace {

// Line walks reach 2^32 steps, and their products 2^66: wider than 64 bits.
__extension__ using i128 = __int128;

i128 FloorDiv(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
i128 CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }

constexpr int kDashOn = 6;
constexpr int kDashPeriod = 10;

// Calls plot(i, x, y) for every pixel i of the walk from (x0, y0) toward
// (x1, y1), the end excluded, that lies in the box [left, right) x [top,
// bottom) grown by `margin` on every side. The visible part of the walk is
// found by arithmetic, so a line millions of pixels long costs only what
// is inside the box. Returns the length of the whole walk.
template <class Plot>
std::int64_t Walk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const Target& t, int margin,
                  Plot plot) {
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
  if (aMaj == 0) return 0;
  if (t.Empty()) return aMaj;
  const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const i128 a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const i128 majLo = (xMajor ? t.left : t.top) - margin, majHi = (xMajor ? t.right : t.bottom) - 1 + margin;
  const i128 minLo = (xMajor ? t.top : t.left) - margin, minHi = (xMajor ? t.bottom : t.right) - 1 + margin;

  i128 lo = 0, hi = aMaj - 1;
  if (sMaj > 0) {
    lo = std::max(lo, majLo - a0);
    hi = std::min(hi, majHi - a0);
  } else {
    lo = std::max(lo, a0 - majHi);
    hi = std::min(hi, a0 - majLo);
  }
  // Minor offset of step i: k(i) = floor((2 i aMin + aMaj) / (2 aMaj)),
  // which is monotonic, so the steps whose minor coordinate is visible
  // form one range too.
  const i128 kLo = sMin > 0 ? minLo - b0 : b0 - minHi;
  const i128 kHi = sMin > 0 ? minHi - b0 : b0 - minLo;
  if (aMin == 0) {
    if (kLo > 0 || kHi < 0) return aMaj;
  } else {
    lo = std::max(lo, CeilDiv(2 * i128{aMaj} * kLo - aMaj, 2 * i128{aMin}));
    hi = std::min(hi, CeilDiv(2 * i128{aMaj} * (kHi + 1) - aMaj, 2 * i128{aMin}) - 1);
  }
  for (i128 i = lo; i <= hi; ++i) {
    const i128 k = FloorDiv(2 * i * aMin + aMaj, 2 * i128{aMaj});
    const i128 maj = a0 + sMaj * i, mnr = b0 + sMin * k;
    const int x = static_cast<int>(xMajor ? maj : mnr), y = static_cast<int>(xMajor ? mnr : maj);
    plot(static_cast<std::int64_t>(i), x, y);
  }
  return aMaj;
}

// The round dot of a wide pen: (2dx - c)^2 + (2dy - c)^2 <= w^2, with c 1
// for even widths, so even dots reach one pixel further right and down.
template <class F>
void ForDot(int width, F f) {
  const int c = width % 2 == 0 ? 1 : 0;
  for (int dy = -(width - 1) / 2; dy <= width / 2; ++dy) {
    for (int dx = -(width - 1) / 2; dx <= width / 2; ++dx) {
      if ((2 * dx - c) * (2 * dx - c) + (2 * dy - c) * (2 * dy - c) <= width * width) f(dx, dy);
    }
  }
}

void StampPen(const Target& t, const Pen& pen, int x, int y) {
  if (pen.style == PS_SOLID && pen.width > 1) {
    ForDot(pen.width, [&](int dx, int dy) { t.Put(x + dx, y + dy, pen.color); });
  } else {
    t.Put(x, y, pen.color);
  }
}

// One segment with the context's pen; `phase` is the dash count carried
// from segment to segment.
void Stroke(const DC& dc, const Target& t, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
            int& phase) {
  const Pen& pen = *dc.pen;
  if (pen.style == PS_NULL) return;
  if (pen.style == PS_DASH) {
    const int start = phase;
    const bool opaque = dc.bkMode == OPAQUE;
    std::int64_t n = Walk(x0, y0, x1, y1, t, 0, [&](std::int64_t i, int x, int y) {
      if ((start + i) % kDashPeriod < kDashOn) {
        t.Put(x, y, pen.color);
      } else if (opaque) {
        t.Put(x, y, dc.bkColor);
      }
    });
    phase = static_cast<int>((start + n) % kDashPeriod);
    return;
  }
  const int margin = pen.width > 1 ? 3 : 0;
  Walk(x0, y0, x1, y1, t, margin, [&](std::int64_t, int x, int y) { StampPen(t, pen, x, y); });
}

void FillBox(const Target& t, std::int64_t l, std::int64_t tp, std::int64_t r, std::int64_t b, COLORREF c) {
  const int x0 = static_cast<int>(std::max<std::int64_t>(l, t.left));
  const int x1 = static_cast<int>(std::min<std::int64_t>(r, t.right));
  const int y0 = static_cast<int>(std::max<std::int64_t>(tp, t.top));
  const int y1 = static_cast<int>(std::min<std::int64_t>(b, t.bottom));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) t.Put(x, y, c);
  }
}

// Columns [first, last] of row y whose pixel centres lie inside the ellipse
// inscribed in [l, r) x [t, b); false when none does.
bool EllipseSpan(double l, double t, double r, double b, int y, std::int64_t* first, std::int64_t* last) {
  if (r <= l || b <= t) return false;
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  const double v = (y + 0.5 - cy) / ry;
  if (v * v > 1) return false;
  const double h = rx * std::sqrt(1 - v * v);
  *first = static_cast<std::int64_t>(std::ceil(cx - h - 0.5));
  *last = static_cast<std::int64_t>(std::floor(cx + h - 0.5));
  return *first <= *last;
}

void Order(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = {x, y};
  dc->dashPhase = 0;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Stroke(*dc, TargetOf(*dc), dc->pos.x, dc->pos.y, x, y, dc->dashPhase);
  dc->pos = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface || !points || count < 2) return FALSE;
  const Target t = TargetOf(*dc);
  int phase = 0;
  for (int i = 1; i < count; ++i) Stroke(*dc, t, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, phase);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  if (left == right || top == bottom) return TRUE;
  const Target t = TargetOf(*dc);
  if (!dc->brush->hollow) FillBox(t, left, top, right, bottom, dc->brush->color);
  if (dc->pen->style == PS_NULL) return TRUE;
  const std::int64_t r = std::int64_t{right} - 1, b = std::int64_t{bottom} - 1;
  if (r == left && b == top) {
    StampPen(t, *dc->pen, left, top);
    return TRUE;
  }
  int phase = 0;
  Stroke(*dc, t, left, top, r, top, phase);
  Stroke(*dc, t, r, top, r, b, phase);
  Stroke(*dc, t, r, b, left, b, phase);
  Stroke(*dc, t, left, b, left, top, phase);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  const Target t = TargetOf(*dc);
  if (t.Empty()) return TRUE;
  const Pen& pen = *dc->pen;
  const int w = pen.style == PS_NULL ? 0 : (pen.style == PS_DASH ? 1 : pen.width);
  const double l = left, tp = top, r = right, b = bottom;
  const int y0 = std::max(top, t.top), y1 = std::min(bottom, t.bottom);
  for (int y = y0; y < y1; ++y) {
    std::int64_t first = 0, last = 0;
    if (!EllipseSpan(l, tp, r, b, y, &first, &last)) continue;
    if (!dc->brush->hollow) FillBox(t, first, y, last + 1, y + 1, dc->brush->color);
    if (w == 0) continue;
    std::int64_t inFirst = 0, inLast = 0;
    if (EllipseSpan(l + w, tp + w, r - w, b - w, y, &inFirst, &inLast)) {
      FillBox(t, first, y, inFirst, y + 1, pen.color);
      FillBox(t, inLast + 1, y, last + 1, y + 1, pen.color);
    } else {
      FillBox(t, first, y, last + 1, y + 1, pen.color);
    }
  }
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = TargetOf(*dc);
  if (t.Empty() || x < t.left || x >= t.right || y < t.top || y >= t.bottom) return CLR_INVALID;
  t.Put(x, y, color);
  return FromNative(t.bmp->bpp, ToNative(t.bmp->bpp, color));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = TargetOf(*dc);
  if (t.Empty() || x < t.left || x >= t.right || y < t.top || y >= t.bottom) return CLR_INVALID;
  return FromNative(t.bmp->bpp,
                    t.bmp->px[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.bmp->width) +
                              static_cast<std::size_t>(x)]);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  GDI_LOCK();
  DC* d = FindDC(dst);
  DC* s = FindDC(src);
  if (!d || !s || !d->surface || !s->surface || rop != SRCCOPY) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  const Target t = TargetOf(*d);
  const Bitmap& sb = *s->surface;
  // Visible destination box, then narrowed to where the source exists.
  std::int64_t x0 = std::max<std::int64_t>(x, t.left), x1 = std::min<std::int64_t>(std::int64_t{x} + width, t.right);
  std::int64_t y0 = std::max<std::int64_t>(y, t.top), y1 = std::min<std::int64_t>(std::int64_t{y} + height, t.bottom);
  const std::int64_t ox = std::int64_t{srcX} - x, oy = std::int64_t{srcY} - y;
  x0 = std::max(x0, -ox);
  x1 = std::min(x1, sb.width - ox);
  y0 = std::max(y0, -oy);
  y1 = std::min(y1, sb.height - oy);
  if (x0 >= x1 || y0 >= y1) return TRUE;
  // Read first, so that a blit within one surface copies the old pixels.
  std::vector<COLORREF> buf;
  buf.reserve(static_cast<std::size_t>((x1 - x0) * (y1 - y0)));
  for (std::int64_t yy = y0; yy < y1; ++yy) {
    for (std::int64_t xx = x0; xx < x1; ++xx) {
      buf.push_back(FromNative(sb.bpp, sb.px[static_cast<std::size_t>((yy + oy) * sb.width + xx + ox)]));
    }
  }
  std::size_t k = 0;
  for (std::int64_t yy = y0; yy < y1; ++yy) {
    for (std::int64_t xx = x0; xx < x1; ++xx) t.Put(static_cast<int>(xx), static_cast<int>(yy), buf[k++]);
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface || rop != PATINVERT) return FALSE;
  if (width <= 0 || height <= 0 || dc->brush->hollow) return TRUE;
  const Target t = TargetOf(*dc);
  Bitmap& b = *t.bmp;
  const std::uint32_t mask = ToNative(b.bpp, dc->brush->color);
  const int x0 = static_cast<int>(std::max<std::int64_t>(x, t.left));
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + width, t.right));
  const int y0 = static_cast<int>(std::max<std::int64_t>(y, t.top));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, t.bottom));
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) b.px[static_cast<std::size_t>(yy) * b.width + xx] ^= mask;
  }
  return TRUE;
}
