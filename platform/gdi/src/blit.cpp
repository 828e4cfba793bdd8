// Blits with any ROP3, stretching, DIBs drawn from memory, and the imaging
// module's AlphaBlend and TransparentBlt.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "internal.h"
#include "platform/module.h"
#include "platform/msimg32.h"

namespace platform::gdi {

std::unique_ptr<Bitmap> MakeDib(const BITMAPINFO* info, std::uint8_t* bits);
void PointDirect(Bitmap& b);

namespace trace {
namespace {
bool gOn = false;
std::vector<BlitCall> gCalls;
}  // namespace
void Start() {
  GDI_LOCK();
  gOn = true;
  gCalls.clear();
}
std::vector<BlitCall> Stop() {
  GDI_LOCK();
  gOn = false;
  return std::move(gCalls);
}
void Record(const BlitCall& call) {
  GDI_LOCK();
  if (gOn) gCalls.push_back(call);
}
}  // namespace trace

namespace {
void Trace(const char* call, HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
  const DC* d = FindDC(dst);
  trace::BlitCall c{call, x, y, w, h, sx, sy, sw, sh, {}, rop, d ? d->stretchMode : 0, false};
  trace::Record(c);
}
}  // namespace

namespace {

bool UsesSource(BYTE r) { return ((r >> 2) ^ r) & 0x33; }
bool UsesPattern(BYTE r) { return ((r >> 4) ^ r) & 0x0F; }

// Result of the truth table `r` (bit P * 4 + S * 2 + D), bit by bit.
std::uint32_t Rop3(BYTE r, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (r) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x22: return ~s & d;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0x55: return ~d;
    case 0xAA: return d;
    default: break;
  }
  std::uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((r >> i) & 1)) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

// A blit's source: a surface and, for device sources, its context (whose
// background colour marks the 1 bits of a conversion to monochrome).
struct Source {
  const Bitmap* bmp = nullptr;
  const DC* dc = nullptr;
};

// Converts a source value to the destination's format.
struct Converter {
  const Bitmap& src;
  const Bitmap& dst;
  const DC& dstDC;
  const DC* srcDC;
  std::uint32_t srcBk = 0;
  std::uint32_t zero = 0, one = 0;  // monochrome source on a colour destination
  Converter(const Source& s, const Bitmap& d, const DC& ddc) : src(*s.bmp), dst(d), dstDC(ddc), srcDC(s.dc) {
    if (srcDC) srcBk = ToNative(src, srcDC->bkColor);
    zero = ToNative(dst, dstDC.textColor);
    one = ToNative(dst, dstDC.bkColor);
  }
  std::uint32_t operator()(std::uint32_t v) const {
    if (src.format == dst.format && src.format != Format::DibIndexed) return v;
    if (src.format == Format::Mono) return v ? one : zero;
    if (dst.format == Format::Mono) {
      if (srcDC) return v == srcBk ? 1 : 0;
      if (src.format == Format::DibIndexed && src.bpp == 1) return v;  // a 1-bit DIB keeps its bits
      return ToNative(dst, FromNative(src, v));
    }
    return ToNative(dst, FromNative(src, v));
  }
  COLORREF Colour(std::uint32_t v) const {
    if (src.format == Format::Mono) return v ? dstDC.bkColor : dstDC.textColor;
    return FromNative(src, v);
  }
};

std::int64_t Pick(std::int64_t i, std::int64_t srcLen, std::int64_t dstLen) {
  return (2 * i + 1) * srcLen / (2 * dstLen);
}

// Average of the source area under destination pixel (i, j), per channel,
// each source pixel weighted by the part of it covered.
COLORREF AreaAverage(const Converter& cv, const Bitmap& src, int sx, int sy, int sw, int sh, int w, int h,
                     std::int64_t i, std::int64_t j) {
  // in units of 1/w (x) and 1/h (y) of a source pixel
  const std::int64_t ax = i * sw, bx = (i + 1) * sw, ay = j * sh, by = (j + 1) * sh;
  std::uint64_t sum[3] = {0, 0, 0}, total = 0;
  for (std::int64_t py = ay / h; py * h < by; ++py) {
    const std::int64_t wy = std::min(by, (py + 1) * h) - std::max(ay, py * h);
    const std::int64_t yy = sy + py;
    if (wy <= 0 || yy < 0 || yy >= src.height) continue;
    for (std::int64_t px = ax / w; px * w < bx; ++px) {
      const std::int64_t wx = std::min(bx, (px + 1) * w) - std::max(ax, px * w);
      const std::int64_t xx = sx + px;
      if (wx <= 0 || xx < 0 || xx >= src.width) continue;
      const COLORREF c = cv.Colour(Load(src, static_cast<int>(xx), static_cast<int>(yy)));
      const auto wt = static_cast<std::uint64_t>(wx * wy);
      sum[0] += wt * GetRValue(c);
      sum[1] += wt * GetGValue(c);
      sum[2] += wt * GetBValue(c);
      total += wt;
    }
  }
  if (total == 0) return CLR_INVALID;
  return RGB(static_cast<BYTE>((sum[0] + total / 2) / total), static_cast<BYTE>((sum[1] + total / 2) / total),
             static_cast<BYTE>((sum[2] + total / 2) / total));
}

bool gGeneralOnly = false;

// Products of a 52-bit numerator and a 31-bit size, for exact picks.
__extension__ typedef __int128 Wide;

// The bytes a surface keeps its pixels in.
std::pair<const std::uint8_t*, const std::uint8_t*> Storage(const Bitmap& b) {
  if (b.dib && b.bits != nullptr) {
    const std::size_t size = static_cast<std::size_t>(b.stride) * static_cast<std::size_t>(b.height);
    return {b.bits, b.bits + size};
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.px.data());
  return {p, p + b.px.size() * sizeof(std::uint32_t)};
}

// Whether a blit reads what it writes, so that the source must be read
// whole before anything is stored.
bool SharesStorage(const Bitmap& a, const Bitmap& b) {
  if (&a == &b) return true;
  const auto sa = Storage(a), sb = Storage(b);
  return sa.first < sb.second && sb.first < sa.second;
}

// Native values of the two formats are the same colours.
bool SameNative(const Bitmap& s, const Bitmap& d) {
  auto rgb = [](Format f) { return f == Format::Rgb888 || f == Format::Dib24; };
  if (rgb(s.format) && rgb(d.format)) return true;
  return s.format == d.format && s.format != Format::DibIndexed && s.format != Format::Mono;
}

// Applies `f(value, destination)` along a row of a direct surface, with
// the common raster operations spelled out so that the loop carries no
// per-pixel choice.
template <class Row>
void RopRow(BYTE r, std::uint32_t p, std::uint32_t mask, const Row& src, std::uint32_t* out, std::size_t n) {
  switch (r) {
    case 0xCC: for (std::size_t k = 0; k < n; ++k) out[k] = src(k) & mask; return;
    case 0x88: for (std::size_t k = 0; k < n; ++k) out[k] = (src(k) & out[k]) & mask; return;
    case 0xEE: for (std::size_t k = 0; k < n; ++k) out[k] = (src(k) | out[k]) & mask; return;
    case 0x66: for (std::size_t k = 0; k < n; ++k) out[k] = (src(k) ^ out[k]) & mask; return;
    case 0x22: for (std::size_t k = 0; k < n; ++k) out[k] = (~src(k) & out[k]) & mask; return;
    case 0x33: for (std::size_t k = 0; k < n; ++k) out[k] = ~src(k) & mask; return;
    default: for (std::size_t k = 0; k < n; ++k) out[k] = Rop3(r, p, src(k), out[k]) & mask; return;
  }
}

// 24-bit pixels (blue, green, red) at the byte offsets `at` of a row into
// 0x00RRGGBB values. Where a pixel's three bytes are followed by one more of
// the same row, the four are read at once and the extra byte dropped: one
// load in place of three. `wide` counts the leading offsets (they do not
// decrease) for which that holds.
void Read24(const std::uint8_t* in, const std::int32_t* at, std::size_t n, std::size_t wide, std::uint32_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::size_t k = 0;
    for (; k + 4 <= wide; k += 4) {
      std::uint32_t v[4];
      for (int m = 0; m < 4; ++m) std::memcpy(&v[m], in + at[k + m], 4);
      for (int m = 0; m < 4; ++m) out[k + m] = v[m] & 0xFFFFFFu;
    }
    for (; k < wide; ++k) {
      std::uint32_t v;
      std::memcpy(&v, in + at[k], 4);
      out[k] = v & 0xFFFFFFu;
    }
  } else {
    wide = 0;
  }
  for (std::size_t k = wide; k < n; ++k) {
    const std::uint8_t* q = in + at[k];
    out[k] = (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
  }
}

// The engine's nearest-pixel path, a row at a time: the source columns are
// found once (they form one run, the pick being monotonic), each row's
// source row once, and values are read, converted and stored without going
// through a pixel list. The same pixels as the general path below whenever
// the source and the destination share no storage and no clip region cuts
// the rows.
void RowBlit(const DC& d, BYTE r, const Converter& cv, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
             int x0, int x1, int y0, int y1) {
  const Bitmap& db = *d.surface;
  const Bitmap& sb = cv.src;
  const bool stretch = sw != w || sh != h;
  const bool needP = UsesPattern(r);
  const std::uint32_t mask = NativeMask(db);
  const bool same = SameNative(sb, db);
  const bool solid = BrushIsSolid(d);
  const std::uint32_t pv = d.brush->hollow ? 0 : ToNative(db, d.brush->color);
  auto column = [&](int xx) {
    const std::int64_t i = std::int64_t{xx} - x;
    return sx + (stretch ? Pick(i, sw, w) : i);
  };
  // the visible columns that have a source column: one run
  int c0 = x0, c1 = x1;
  while (c0 < c1 && column(c0) < 0) ++c0;
  while (c1 > c0 && column(c1 - 1) >= sb.width) --c1;
  if (c0 >= c1) return;
  const std::size_t n = static_cast<std::size_t>(c1 - c0);
  std::vector<std::int32_t> cols(n);
  if (stretch) {
    // Pick's quotient (2 i + 1) sw / (2 w) stepped without dividing: each
    // column adds 2 sw to the numerator
    const std::int64_t i0 = std::int64_t{c0} - x, den = 2 * std::int64_t{w}, step = 2 * std::int64_t{sw};
    std::int64_t q = (2 * i0 + 1) * sw / den, rem = (2 * i0 + 1) * sw % den;
    const std::int64_t qs = step / den, rs = step % den;
    for (std::size_t k = 0; k < n; ++k) {
      cols[k] = static_cast<std::int32_t>(sx + q);
      q += qs;
      rem += rs;
      if (rem >= den) {
        ++q;
        rem -= den;
      }
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) cols[k] = static_cast<std::int32_t>(column(c0 + static_cast<int>(k)));
  }
  const bool dib24 = sb.format == Format::Dib24;
  std::size_t wide = 0;  // columns whose 24-bit pixel has a fourth byte after it in the row
  if (dib24) {
    for (std::int32_t& c : cols) c *= 3;  // byte offsets
    const std::int64_t rowBytes = std::int64_t{sb.width} * 3;
    wide = n;
    while (wide > 0 && cols[wide - 1] + 4 > rowBytes) --wide;
  }
  // a plain copy of a row reads consecutive source pixels
  const bool straight = !stretch;
  std::vector<std::uint32_t> row(n);
  // conversions a row at a time, where they are a table or a test
  const bool toMono = db.format == Format::Mono && cv.srcDC != nullptr && sb.format != Format::Mono;
  const bool fromMono = sb.format == Format::Mono && db.format != Format::Mono;
  for (int yy = y0; yy < y1; ++yy) {
    const std::int64_t j = std::int64_t{yy} - y;
    const std::int64_t syy = sy + (stretch ? Pick(j, sh, h) : j);
    if (syy < 0 || syy >= sb.height) continue;
    const int sr = static_cast<int>(syy);
    // a copy of 24-bit pixels into a direct surface of the same colours: read
    // straight into the destination row
    if (dib24 && same && r == 0xCC && db.direct) {
      std::uint32_t* out = db.Row(yy) + c0;
      Read24(sb.DibRow(sr), cols.data(), n, wide, out);
      if ((mask & 0xFFFFFFu) != 0xFFFFFFu)
        for (std::size_t k = 0; k < n; ++k) out[k] &= mask;
      continue;
    }
    // the row's source values, converted
    if (dib24) {
      Read24(sb.DibRow(sr), cols.data(), n, wide, row.data());
    } else if (sb.direct) {
      const std::uint32_t* in = sb.Row(sr);
      if (straight) {
        std::memcpy(row.data(), in + cols[0], n * sizeof(std::uint32_t));
      } else {
        for (std::size_t k = 0; k < n; ++k) row[k] = in[cols[k]];
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) row[k] = LoadSlow(sb, cols[k] / (dib24 ? 3 : 1), sr);
    }
    if (toMono) {
      for (std::size_t k = 0; k < n; ++k) row[k] = row[k] == cv.srcBk ? 1 : 0;
    } else if (fromMono) {
      for (std::size_t k = 0; k < n; ++k) row[k] = row[k] ? cv.one : cv.zero;
    } else if (!same) {
      for (std::size_t k = 0; k < n; ++k) row[k] = cv(row[k]);
    }
    if (db.direct && (!needP || solid)) {
      RopRow(r, needP ? pv : 0, mask, [&](std::size_t k) { return row[k]; }, db.Row(yy) + c0, n);
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const int xx = c0 + static_cast<int>(k);
      const std::uint32_t p = !needP ? 0 : solid ? pv : BrushValue(d, db, xx, yy);
      const std::uint32_t dv = r == 0xCC ? 0 : Load(db, xx, yy);
      Store(db, xx, yy, Rop3(r, p, row[k], dv) & mask);
    }
  }
}

// The blit engine: destination rectangle (x, y, w, h) from the source
// rectangle (sx, sy, sw, sh), stretched when the sizes differ.
BOOL Blit(const DC& d, int x, int y, int w, int h, const Source* src, int sx, int sy, int sw, int sh, DWORD rop) {
  const BYTE r = static_cast<BYTE>(rop >> 16);
  const bool needS = UsesSource(r), needP = UsesPattern(r);
  if (!d.surface) return FALSE;
  if (needS && (src == nullptr || src->bmp == nullptr)) return FALSE;
  if (w <= 0 || h <= 0) return w == 0 || h == 0 ? TRUE : FALSE;
  if (needS && (sw <= 0 || sh <= 0)) return FALSE;
  const Target t = TargetOf(d);
  const Bitmap& db = *d.surface;
  const int x0 = static_cast<int>(std::max<std::int64_t>(x, t.left));
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + w, t.right));
  const int y0 = static_cast<int>(std::max<std::int64_t>(y, t.top));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + h, t.bottom));
  if (x0 >= x1 || y0 >= y1) return TRUE;
  const std::uint32_t mask = NativeMask(db);
  if (!needS) {
    const bool solid = BrushIsSolid(d);
    const std::uint32_t pv = d.brush->hollow ? 0 : ToNative(db, d.brush->color);
    for (int yy = y0; yy < y1; ++yy)
      for (int xx = x0; xx < x1; ++xx) {
        if (t.mask != nullptr && !t.mask->In(xx, yy)) continue;
        const std::uint32_t p = !needP ? 0 : solid ? pv : BrushValue(d, db, xx, yy);
        Store(db, xx, yy, Rop3(r, p, 0, Load(db, xx, yy)) & mask);
      }
    return TRUE;
  }
  const Bitmap& sb = *src->bmp;
  const Converter cv(*src, db, d);
  const bool stretch = sw != w || sh != h;
  const bool halftone = stretch && d.stretchMode == HALFTONE && db.format != Format::Mono;
  // Plain copies between direct surfaces of one format: row by row.
  if (!stretch && r == 0xCC && db.direct && sb.direct && db.format == sb.format && &db != &sb && t.mask == nullptr) {
    const std::int64_t ox = std::int64_t{sx} - x, oy = std::int64_t{sy} - y;
    const int cx0 = static_cast<int>(std::max<std::int64_t>(x0, -ox));
    const int cx1 = static_cast<int>(std::min<std::int64_t>(x1, sb.width - ox));
    const int cy0 = static_cast<int>(std::max<std::int64_t>(y0, -oy));
    const int cy1 = static_cast<int>(std::min<std::int64_t>(y1, sb.height - oy));
    if (cx0 >= cx1 || cy0 >= cy1) return TRUE;
    for (int yy = cy0; yy < cy1; ++yy)
      std::memcpy(db.Row(yy) + cx0, sb.Row(static_cast<int>(yy + oy)) + (cx0 + ox),
                  static_cast<std::size_t>(cx1 - cx0) * sizeof(std::uint32_t));
    return TRUE;
  }
  if (!halftone && t.mask == nullptr && !gGeneralOnly && !SharesStorage(sb, db))
    return RowBlit(d, r, cv, x, y, w, h, sx, sy, sw, sh, x0, x1, y0, y1), TRUE;
  // Read the source first, so that a blit within one surface takes the old
  // pixels; pixels without a source are marked and left alone.
  const std::size_t bw = static_cast<std::size_t>(x1 - x0);
  std::vector<std::uint32_t> sv(bw * static_cast<std::size_t>(y1 - y0));
  std::vector<std::uint8_t> have(sv.size(), 0);
  std::size_t k = 0;
  for (int yy = y0; yy < y1; ++yy) {
    const std::int64_t j = std::int64_t{yy} - y;
    const std::int64_t syy = sy + (stretch ? Pick(j, sh, h) : j);
    for (int xx = x0; xx < x1; ++xx, ++k) {
      const std::int64_t i = std::int64_t{xx} - x;
      if (halftone) {
        const COLORREF c = AreaAverage(cv, sb, sx, sy, sw, sh, w, h, i, j);
        if (c == CLR_INVALID) continue;
        sv[k] = ToNative(db, c);
        have[k] = 1;
        continue;
      }
      const std::int64_t sxx = sx + (stretch ? Pick(i, sw, w) : i);
      if (sxx < 0 || syy < 0 || sxx >= sb.width || syy >= sb.height) continue;
      sv[k] = cv(Load(sb, static_cast<int>(sxx), static_cast<int>(syy)));
      have[k] = 1;
    }
  }
  const bool solid = BrushIsSolid(d);
  const std::uint32_t pv = d.brush->hollow ? 0 : ToNative(db, d.brush->color);
  k = 0;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx, ++k) {
      if (!have[k] || (t.mask != nullptr && !t.mask->In(xx, yy))) continue;
      const std::uint32_t p = !needP ? 0 : solid ? pv : BrushValue(d, db, xx, yy);
      const std::uint32_t dv = r == 0xCC ? 0 : Load(db, xx, yy);
      Store(db, xx, yy, Rop3(r, p, sv[k], dv) & mask);
    }
  return TRUE;
}

// A DIB given by the caller, read in place.
// 32-bit DIBs are read as 32-bit values: bits that are not 4-byte aligned
// are read from an aligned copy.
std::unique_ptr<Bitmap> DibView(const BITMAPINFO* info, const void* bits) {
  if (!info || !bits) return nullptr;
  auto b = MakeDib(info, static_cast<std::uint8_t*>(const_cast<void*>(bits)));
  if (!b) return nullptr;
  if (b->direct && reinterpret_cast<std::uintptr_t>(bits) % alignof(std::uint32_t) != 0) {
    const std::size_t size = static_cast<std::size_t>(b->stride) * static_cast<std::size_t>(b->height);
    b->bitsStore.reset(new (std::nothrow) std::uint8_t[size]);
    if (!b->bitsStore) return nullptr;
    std::memcpy(b->bitsStore.get(), bits, size);
    b->bits = b->bitsStore.get();
  }
  PointDirect(*b);
  return b;
}

// Shared checks of AlphaBlend and TransparentBlt: the source area must lie
// inside the source surface.
bool ImagingArgs(HDC dst, int w, int h, HDC src, int sx, int sy, int sw, int sh, DC** d, DC** s) {
  *d = FindDC(dst);
  *s = FindDC(src);
  if (!*d || !*s || !(*d)->surface || !(*s)->surface) return false;
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return false;
  const Bitmap& sb = *(*s)->surface;
  return sx >= 0 && sy >= 0 && std::int64_t{sx} + sw <= sb.width && std::int64_t{sy} + sh <= sb.height;
}

template <class F>
void ForImagingPixels(const DC& d, int x, int y, int w, int h, int sx, int sy, int sw, int sh, F f) {
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  const Target t = TargetOf(d);
  const int x0 = static_cast<int>(std::max<std::int64_t>(x, t.left));
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + w, t.right));
  const int y0 = static_cast<int>(std::max<std::int64_t>(y, t.top));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + h, t.bottom));
  for (int yy = y0; yy < y1; ++yy) {
    const int syy = sy + static_cast<int>(sh == h ? yy - y : Pick(yy - y, sh, h));
    for (int xx = x0; xx < x1; ++xx) {
      if (t.mask != nullptr && !t.mask->In(xx, yy)) continue;
      const int sxx = sx + static_cast<int>(sw == w ? xx - x : Pick(xx - x, sw, w));
      f(xx, yy, sxx, syy);
    }
  }
}

BOOL AlphaBlendImpl(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
  GDI_LOCK();
  DC* d = nullptr;
  DC* s = nullptr;
  if (!ImagingArgs(dst, w, h, src, sx, sy, sw, sh, &d, &s)) return FALSE;
  if (bf.BlendOp != AC_SRC_OVER || bf.AlphaFormat != 0) return FALSE;
  const Bitmap& db = *d->surface;
  const Bitmap& sb = *s->surface;
  const int a = bf.SourceConstantAlpha;
  struct Px {
    int x, y;
    COLORREF c;
  };
  std::vector<Px> out;
  ForImagingPixels(*d, x, y, w, h, sx, sy, sw, sh, [&](int xx, int yy, int sxx, int syy) {
    const COLORREF sc = FromNative(sb, Load(sb, sxx, syy)), dc = FromNative(db, Load(db, xx, yy));
    auto mix = [&](int sv, int dv) { return static_cast<BYTE>((sv * a + dv * (255 - a) + 127) / 255); };
    out.push_back({xx, yy,
                   RGB(mix(GetRValue(sc), GetRValue(dc)), mix(GetGValue(sc), GetGValue(dc)),
                       mix(GetBValue(sc), GetBValue(dc)))});
  });
  for (const Px& p : out) Store(db, p.x, p.y, ToNative(db, p.c));
  return TRUE;
}

BOOL TransparentBltImpl(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  GDI_LOCK();
  DC* d = nullptr;
  DC* s = nullptr;
  Trace("TransparentBlt", dst, x, y, w, h, sx, sy, sw, sh, key);
  if (!ImagingArgs(dst, w, h, src, sx, sy, sw, sh, &d, &s)) return FALSE;
  const Bitmap& db = *d->surface;
  const Bitmap& sb = *s->surface;
  const std::uint32_t k = ToNative(sb, key & 0x00FFFFFF);
  const Source source{&sb, s};
  const Converter cv(source, db, *d);
  struct Px {
    int x, y;
    std::uint32_t v;
  };
  std::vector<Px> out;
  ForImagingPixels(*d, x, y, w, h, sx, sy, sw, sh, [&](int xx, int yy, int sxx, int syy) {
    const std::uint32_t v = Load(sb, sxx, syy);
    if (v != k) out.push_back({xx, yy, cv(v)});
  });
  for (const Px& p : out) Store(db, p.x, p.y, p.v);
  return TRUE;
}

// Pixels of a turned run piece four at a time, from a source rectangle
// inside the bitmap, while none of the four picks lies near an edge (the
// test, the pick and the prefetch are those of the one-at-a-time loop in
// PlgBlt); returns how many it drew and moves `a` and `b` past them.
#if defined(__x86_64__) && defined(__GNUC__)
constexpr bool kTurnVectors = true;
__attribute__((target("avx2"))) int TurnedRunByFours(const std::uint32_t* origin, std::ptrdiff_t pitch,
                                                    std::uint32_t* out, int n, std::uint64_t* a, std::uint64_t* b,
                                                    std::uint64_t su, std::uint64_t sv, std::uint32_t edge,
                                                    std::uint32_t safe, std::uint32_t keep, std::uintptr_t ahead) {
  __m256i va = _mm256_set_epi64x(static_cast<long long>(*a + 3 * su), static_cast<long long>(*a + 2 * su),
                                 static_cast<long long>(*a + su), static_cast<long long>(*a));
  __m256i vb = _mm256_set_epi64x(static_cast<long long>(*b + 3 * sv), static_cast<long long>(*b + 2 * sv),
                                 static_cast<long long>(*b + sv), static_cast<long long>(*b));
  const __m256i stepA = _mm256_set1_epi64x(static_cast<long long>(4 * su));
  const __m256i stepB = _mm256_set1_epi64x(static_cast<long long>(4 * sv));
  const __m256i low = _mm256_set1_epi64x(0xFFFFFFFFll), vEdge = _mm256_set1_epi64x(edge);
  // (fraction - edge) as an unsigned 64-bit number above safe, compared as
  // signed after flipping the top bit
  const __m256i flip = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
  const __m256i limit = _mm256_xor_si256(_mm256_set1_epi64x(safe), flip);
  const __m256i vPitch = _mm256_set1_epi64x(static_cast<long long>(pitch));
  const __m128i vKeep = _mm_set1_epi32(static_cast<int>(keep));
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256i fa = _mm256_xor_si256(_mm256_sub_epi64(_mm256_and_si256(va, low), vEdge), flip);
    const __m256i fb = _mm256_xor_si256(_mm256_sub_epi64(_mm256_and_si256(vb, low), vEdge), flip);
    const __m256i near = _mm256_or_si256(_mm256_cmpgt_epi64(fa, limit), _mm256_cmpgt_epi64(fb, limit));
    if (!_mm256_testz_si256(near, near)) break;
    // the whole parts lie in [0, W) and [0, H): the low halves hold them
    const __m256i at = _mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(vb, 32), vPitch), _mm256_srli_epi64(va, 32));
    alignas(32) long long offsets[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    for (long long o : offsets)
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(origin) +
                                                       static_cast<std::uintptr_t>(o) * 4 + ahead));
    const __m128i px = _mm256_i64gather_epi32(reinterpret_cast<const int*>(origin), at, 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_and_si128(px, vKeep));
    va = _mm256_add_epi64(va, stepA);
    vb = _mm256_add_epi64(vb, stepB);
  }
  *a += static_cast<std::uint64_t>(k) * su;
  *b += static_cast<std::uint64_t>(k) * sv;
  return k;
}
bool CanTurnByFours() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#else
constexpr bool kTurnVectors = false;
int TurnedRunByFours(const std::uint32_t*, std::ptrdiff_t, std::uint32_t*, int, std::uint64_t*, std::uint64_t*,
                     std::uint64_t, std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uintptr_t) {
  return 0;
}
bool CanTurnByFours() { return false; }
#endif
bool gScalarTurns = false;

const bool kImagingRegistered = [] {
  platform::RegisterModule("msimg32.dll", {{"AlphaBlend", platform::ToProc(&AlphaBlendImpl)},
                                           {"TransparentBlt", platform::ToProc(&TransparentBltImpl)}});
  return true;
}();

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  GDI_LOCK();
  Trace("BitBlt", dst, x, y, width, height, srcX, srcY, width, height, rop);
  DC* d = FindDC(dst);
  if (!d) return FALSE;
  DC* s = src ? FindDC(src) : nullptr;
  Source source{s ? s->surface : nullptr, s};
  return Blit(*d, x, y, width, height, s ? &source : nullptr, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  GDI_LOCK();
  Trace("StretchBlt", dst, x, y, width, height, srcX, srcY, srcWidth, srcHeight, rop);
  DC* d = FindDC(dst);
  if (!d) return FALSE;
  DC* s = src ? FindDC(src) : nullptr;
  Source source{s ? s->surface : nullptr, s};
  return Blit(*d, x, y, width, height, s ? &source : nullptr, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  GDI_LOCK();
  Trace("PatBlt", hdc, x, y, width, height, 0, 0, 0, 0, rop);
  DC* d = FindDC(hdc);
  if (!d || UsesSource(static_cast<BYTE>(rop >> 16))) return FALSE;
  return Blit(*d, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  GDI_LOCK();
  Trace("StretchDIBits", hdc, x, y, width, height, srcX, srcY, srcWidth, srcHeight, rop);
  DC* d = FindDC(hdc);
  if (!d || usage != DIB_RGB_COLORS) return 0;
  auto view = DibView(info, bits);
  if (!view) return 0;
  // rows are counted from the bottom of a bottom-up DIB
  const int top = view->topDown ? srcY : view->height - srcY - srcHeight;
  Source source{view.get(), nullptr};
  if (!Blit(*d, x, y, width, height, &source, srcX, top, srcWidth, srcHeight, rop)) return 0;
  return srcHeight;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  GDI_LOCK();
  if (!header) return nullptr;
  const int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bmp = CreateCompatibleBitmap(hdc, header->biWidth, h);
  if (!bmp || !(init & CBM_INIT)) return bmp;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = mem ? SelectObject(mem, bmp) : nullptr;
  const int lines = old ? StretchDIBits(mem, 0, 0, header->biWidth, h, 0, 0, header->biWidth, h, bits, info, usage,
                                        SRCCOPY)
                        : 0;
  if (old) SelectObject(mem, old);
  if (mem) DeleteDC(mem);
  if (lines == 0) {
    DeleteObject(bmp);
    return nullptr;
  }
  return bmp;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  GDI_LOCK();
  const int w = static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF));
  const int h = static_cast<int>(std::min<DWORD>(height, 0x7FFFFFFF));
  Trace("SetDIBitsToDevice", hdc, x, y, w, h, srcX, srcY, w, h, SRCCOPY);
  DC* d = FindDC(hdc);
  if (!d || usage != DIB_RGB_COLORS || info == nullptr) return 0;
  const std::int64_t dibHeight = info->bmiHeader.biHeight < 0 ? -std::int64_t{info->bmiHeader.biHeight}
                                                               : std::int64_t{info->bmiHeader.biHeight};
  if (startScan != 0 || lines != dibHeight) return 0;
  auto view = DibView(info, bits);
  if (!view) return 0;
  const int top = view->topDown ? srcY : static_cast<int>(std::int64_t{view->height} - srcY - h);
  Source source{view.get(), nullptr};
  if (!Blit(*d, x, y, w, h, &source, srcX, top, w, h, SRCCOPY)) return 0;
  return static_cast<int>(lines);
}

BOOL PlgBlt(HDC dst, const POINT* points, HDC src, int srcX, int srcY, int srcWidth, int srcHeight, HBITMAP mask,
            int maskX, int maskY) {
  GDI_LOCK();
  DC* d = FindDC(dst);
  if (points != nullptr) {
    trace::BlitCall c{"PlgBlt", 0, 0, 0, 0, srcX, srcY, srcWidth, srcHeight,
                      {points[0], points[1], points[2]}, SRCCOPY, d ? d->stretchMode : 0, mask != nullptr};
    trace::Record(c);
  }
  DC* s = src ? FindDC(src) : nullptr;
  if (!d || !s || !points || !d->surface || !s->surface) return FALSE;
  const Bitmap* mb = nullptr;
  if (mask != nullptr) {
    Object* o = FindObject(mask);
    if (o == nullptr || o->kind != Kind::Bitmap) return FALSE;
    mb = static_cast<const Bitmap*>(o);
  }
  if (srcWidth <= 0 || srcHeight <= 0) return TRUE;
  const Bitmap& db = *d->surface;
  const Bitmap& sb = *s->surface;
  const Target t = TargetOf(*d);
  if (t.Empty()) return TRUE;
  // p = P0 + u a + v b with u, v in [0, 1): solve for the pixel centre.
  const double ax = points[1].x - points[0].x, ay = points[1].y - points[0].y;
  const double bx = points[2].x - points[0].x, by = points[2].y - points[0].y;
  const double det = ax * by - ay * bx;
  if (det == 0.0) return TRUE;
  const double minX = std::min({0.0, ax, bx, ax + bx}) + points[0].x;
  const double maxX = std::max({0.0, ax, bx, ax + bx}) + points[0].x;
  const double minY = std::min({0.0, ay, by, ay + by}) + points[0].y;
  const double maxY = std::max({0.0, ay, by, ay + by}) + points[0].y;
  // The parallelogram's box on the target; one that misses it draws nothing
  // (and its far corners need not fit an int).
  const double fx0 = std::max<double>(t.left, std::floor(minX));
  const double fx1 = std::min<double>(t.right, std::ceil(maxX) + 1);
  const double fy0 = std::max<double>(t.top, std::floor(minY));
  const double fy1 = std::min<double>(t.bottom, std::ceil(maxY) + 1);
  if (!(fx0 < fx1) || !(fy0 < fy1)) return TRUE;
  const int x0 = static_cast<int>(fx0), x1 = static_cast<int>(fx1);
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  const Source source{&sb, s};
  const Converter cv(source, db, *d);
  struct Px {
    int x, y;
    std::uint32_t v;
  };
  std::vector<Px> out;
  // Writing straight into the destination is the same as collecting first
  // unless the two share storage.
  const bool straight = !gGeneralOnly && !SharesStorage(sb, db) && (mb == nullptr || !SharesStorage(*mb, db));
  const bool identical = sb.format == db.format && sb.format != Format::DibIndexed;
  const bool same = SameNative(sb, db);
  // Where the parallelogram's sides cross row yy: u and v are linear in x,
  // so (rounding being monotonic) the pixels inside form one run; a span a
  // little wider than the exact one is searched from both ends for it.
  auto span = [&](int yy, int* first, int* last) {
    const double py = yy + 0.5 - points[0].y;
    auto inside = [&](int xx) {
      const double px = xx + 0.5 - points[0].x;
      const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
      return u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0;
    };
    double lo = x0, hi = x1 - 1;
    // u = (px by - py bx) / det in [0, 1), v = (ax py - ay px) / det in [0, 1)
    auto limit = [&](double slope, double at0) {  // value = at0 + slope px
      if (slope == 0.0) {
        if (!(at0 >= -1e-9 && at0 <= 1.0 + 1e-9)) hi = lo - 1;
        return;
      }
      double a = (0.0 - at0) / slope, b = (1.0 - at0) / slope;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, std::floor(a + points[0].x - 0.5) - 2);
      hi = std::min(hi, std::ceil(b + points[0].x - 0.5) + 2);
    };
    limit(by / det, -py * bx / det);
    limit(-ay / det, ax * py / det);
    if (lo > hi) return false;
    int f = static_cast<int>(lo), l = static_cast<int>(hi);
    while (f <= l && !inside(f)) ++f;
    while (l >= f && !inside(l)) --l;
    *first = f;
    *last = l;
    return f <= l;
  };
  if (straight && t.mask == nullptr && mb == nullptr && sb.direct && db.direct && same) {
    // The common case without a mask, between direct surfaces of one kind
    // of value, with no per-pixel choices left. A turned row reaches across
    // as many source rows as it has pixels, so the runs are drawn in strips
    // of columns: the source pixels a strip reads on one row lie next to
    // those it read on the row before, still cached and with their pages
    // still in the translation buffers. Each pixel is written once, so the
    // order changes nothing.
    const std::uint32_t keep = identical ? ~0u : 0xFFFFFFu;
    auto put = [&](std::uint32_t* row, int xx, std::int64_t i, std::int64_t j) {
      const std::int64_t sxx = srcX + i, syy = srcY + j;
      if (sxx < 0 || syy < 0 || sxx >= sb.width || syy >= sb.height) return;
      row[xx] = sb.Row(static_cast<int>(syy))[sxx] & keep;
    };
    // The pick in doubles, as everywhere else.
    auto pick = [&](std::uint32_t* row, int xx, double py) {
      const double px = xx + 0.5 - points[0].x;
      const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
      if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0)) return;
      put(row, xx, static_cast<std::int64_t>(u * srcWidth), static_cast<std::int64_t>(v * srcHeight));
    };
    // Stepped instead, without dividing a pixel: with the corners and the
    // surface within 2^24 of the origin, px by - py bx and det are exact in
    // doubles (below 2^52), so u and v are exact quotients rounded once and
    // the insideness tests agree with exact integer ones: every pixel of a
    // run is inside. u W rounded twice lies within W 2^-52 < 2^-21 of the
    // exact u W, so where the exact value's fraction is at least 2^-20 from a
    // whole number its floor is the doubles' pick; nearer, the doubles are
    // asked.
    // u W and v H are carried in 32.32 fixed point from the exact value at
    // the run's first pixel rounded down, by the exact step rounded down: k
    // pixels on they lie below the exact values by less than k + 1 units of
    // 2^-32. A fraction kEdge above a whole number and kEdge + the run's
    // length below the next keeps the exact one 2^-20 from both.
    constexpr std::int64_t kLimit = std::int64_t{1} << 24;
    auto small = [&](std::int64_t v) { return v > -kLimit && v < kLimit; };
    const bool exact = small(points[0].x) && small(points[0].y) && small(points[1].x) && small(points[1].y) &&
                       small(points[2].x) && small(points[2].y) && small(x0) && small(x1) && small(y0) && small(y1);
    const std::int64_t AX = std::int64_t{points[1].x} - points[0].x, AY = std::int64_t{points[1].y} - points[0].y;
    const std::int64_t BX = std::int64_t{points[2].x} - points[0].x, BY = std::int64_t{points[2].y} - points[0].y;
    const std::int64_t detI = AX * BY - AY * BX;
    const std::int64_t sg = detI < 0 ? -1 : 1, D = 2 * (detI < 0 ? -detI : detI);
    // u = nu / D and v = nv / D with P = 2 px and Q = 2 py, integers
    const std::int64_t du = sg * 2 * BY, dv = -sg * 2 * AY;
    // floor(n 2^32 / D) modulo 2^64: the values at a run's pixels (and the
    // steps that lead there) come out exact in 64 bits however far a step goes
    auto fixed = [D](Wide n) {
      const Wide scaled = n * (Wide{1} << 32);
      Wide q = scaled / D;
      if (scaled < 0 && q * D != scaled) --q;
      return static_cast<std::uint64_t>(q);
    };
    struct Run {
      int first = 0, last = -1;
      std::uint64_t u = 0, v = 0;  // u W and v H at the first pixel
    };
    std::vector<Run> runs(static_cast<std::size_t>(y1 - y0));
    int lo = x1, hi = x0 - 1;
    for (int yy = y0; yy < y1; ++yy) {
      Run& run = runs[static_cast<std::size_t>(yy - y0)];
      if (!span(yy, &run.first, &run.last)) continue;
      lo = std::min(lo, run.first);
      hi = std::max(hi, run.last);
      if (!exact) continue;
      const std::int64_t P = 2 * (std::int64_t{run.first} - points[0].x) + 1;
      const std::int64_t Q = 2 * (std::int64_t{yy} - points[0].y) + 1;
      run.u = fixed(Wide{sg * (P * BY - Q * BX)} * srcWidth);
      run.v = fixed(Wide{sg * (AX * Q - AY * P)} * srcHeight);
    }
    const std::uint64_t su = exact ? fixed(Wide{du} * srcWidth) : 0;
    const std::uint64_t sv = exact ? fixed(Wide{dv} * srcHeight) : 0;
    // A source rectangle inside the bitmap holds every pick.
    const bool within = srcX >= 0 && srcY >= 0 && std::int64_t{srcX} + srcWidth <= sb.width &&
                        std::int64_t{srcY} + srcHeight <= sb.height;
    const std::uint32_t* const origin = within ? sb.Row(srcY) + srcX : nullptr;
    const std::ptrdiff_t pitch = sb.pitch;
    // Where the same column reads kAhead rows further down, asked for early:
    // the source pixels a row needs first are no neighbours of any read
    // before, and no prefetcher guesses a turned walk.
    constexpr int kAhead = 8;
    const std::ptrdiff_t ahead =
        exact ? static_cast<std::ptrdiff_t>(std::llround(kAhead * -2.0 * sg * BX * srcWidth / D)) +
                    static_cast<std::ptrdiff_t>(std::llround(kAhead * 2.0 * sg * AX * srcHeight / D)) * pitch
              : 0;
    const auto aheadBytes = static_cast<std::uintptr_t>(ahead * 4);
    const bool byFours = kTurnVectors && !gScalarTurns && CanTurnByFours();
    constexpr std::uint32_t kEdge = 1u << 12;
    constexpr int kStrip = 64;
    for (int s0 = lo; s0 <= hi; s0 += kStrip) {
      const int s1 = static_cast<int>(std::min<std::int64_t>(hi, std::int64_t{s0} + kStrip - 1));
      for (int yy = y0; yy < y1; ++yy) {
        const Run& run = runs[static_cast<std::size_t>(yy - y0)];
        const int first = std::max(run.first, s0), last = std::min(run.last, s1);
        if (first > last) continue;
        std::uint32_t* row = db.Row(yy);
        const double py = yy + 0.5 - points[0].y;
        if (!exact) {
          for (int xx = first; xx <= last; ++xx) pick(row, xx, py);
          continue;
        }
        const auto skip = static_cast<std::uint64_t>(first - run.first);
        std::uint64_t a = run.u + skip * su, b = run.v + skip * sv;
        const std::uint32_t safe = 0xFFFFFFFFu - 2 * kEdge - static_cast<std::uint32_t>(run.last - run.first + 2);
        // whether a pick is to be asked of the doubles
        auto near = [safe](std::uint64_t fu, std::uint64_t fv) {
          return static_cast<std::uint32_t>(fu) - kEdge > safe || static_cast<std::uint32_t>(fv) - kEdge > safe;
        };
        if (!within) {
          for (int xx = first; xx <= last; ++xx, a += su, b += sv) {
            if (near(a, b))
              pick(row, xx, py);
            else
              put(row, xx, static_cast<std::int64_t>(a) >> 32, static_cast<std::int64_t>(b) >> 32);
          }
          continue;
        }
        for (int xx = first; xx <= last;) {
          if (byFours)
            xx += TurnedRunByFours(origin, pitch, row + xx, last - xx + 1, &a, &b, su, sv, kEdge, safe, keep,
                                   aheadBytes);
          // a group with a pick near an edge, or the end, one at a time
          for (const int stop = std::min(last, xx + 3); xx <= stop; ++xx, a += su, b += sv) {
            if (near(a, b)) {
              pick(row, xx, py);
              continue;
            }
            const std::uint32_t* at =
                origin + (static_cast<std::int64_t>(b) >> 32) * pitch + (static_cast<std::int64_t>(a) >> 32);
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + aheadBytes));
            row[xx] = *at & keep;
          }
        }
      }
      if (s1 == hi) break;
    }
    return TRUE;
  }
  for (int yy = y0; yy < y1; ++yy) {
    int first = x0, last = x1 - 1;
    if (straight && t.mask == nullptr && !span(yy, &first, &last)) continue;
    for (int xx = first; xx <= last; ++xx) {
      if (t.mask != nullptr && !t.mask->In(xx, yy)) continue;
      const double px = xx + 0.5 - points[0].x, py = yy + 0.5 - points[0].y;
      const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
      if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0)) continue;
      // u and v are not negative here: truncation is the floor
      const auto i = static_cast<std::int64_t>(u * srcWidth);
      const auto j = static_cast<std::int64_t>(v * srcHeight);
      if (mb != nullptr) {
        const std::int64_t mx = maskX + i, my = maskY + j;
        if (mx < 0 || my < 0 || mx >= mb->width || my >= mb->height) continue;
        const std::uint32_t m = Load(*mb, static_cast<int>(mx), static_cast<int>(my));
        const bool on = mb->format == Format::Mono || mb->format == Format::DibIndexed
                            ? m != 0
                            : FromNative(*mb, m) != RGB(0, 0, 0);
        if (!on) continue;
      }
      const std::int64_t sxx = srcX + i, syy = srcY + j;
      if (sxx < 0 || syy < 0 || sxx >= sb.width || syy >= sb.height) continue;
      const std::uint32_t raw = Load(sb, static_cast<int>(sxx), static_cast<int>(syy));
      if (straight) {
        const std::uint32_t value = identical ? raw : same ? raw & 0xFFFFFF : cv(raw);
        Store(db, xx, yy, value);
      } else {
        out.push_back({xx, yy, cv(raw)});
      }
    }
  }
  for (const Px& p : out) Store(db, p.x, p.y, p.v);
  return TRUE;
}

namespace platform::gdi::testing {
void UseGeneralBlitPaths(bool on) {
  GDI_LOCK();
  gGeneralOnly = on;
}
void UseScalarTurns(bool on) {
  GDI_LOCK();
  gScalarTurns = on;
}
}  // namespace platform::gdi::testing
