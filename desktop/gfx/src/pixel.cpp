// Single pixels and runs of pixels, through GDI or straight into the bits of
// a DIB section, with the shade and blend arithmetic of the special modes.
#include <algorithm>
#include <cstdlib>

#include "internal.h"
#include "row_fill.h"

int gfxShadeChannelMax(int c, int f, int max) {
  if (f < 127) return c * f / 127;
  if (f == 127) return c;
  return std::min(max, c + (max - c) * (f - 127) / 128);
}
int gfxShadeChannel(int c, int f) { return gfxShadeChannelMax(c, f, 255); }
int gfxBlendChannel(int c, int a, int colour) { return (c * (255 - a) + a * colour) / 255; }

void gfxShadePixel(HDC dc, int x, int y, COLORREF value, std::uint16_t mode) {
  if (gfxIsShade(mode)) {
    const COLORREF c = GetPixel(dc, x, y);
    if (c == CLR_INVALID) return;
    const int f = static_cast<int>(value & 0xFF);
    SetPixelV(dc, x, y,
              RGB(static_cast<BYTE>(gfxShadeChannel(GetRValue(c), f)), static_cast<BYTE>(gfxShadeChannel(GetGValue(c), f)),
                  static_cast<BYTE>(gfxShadeChannel(GetBValue(c), f))));
    return;
  }
  if (gfxIsBlend(mode) && GetPixel(dc, x, y) == CLR_INVALID) return;  // outside the clip
  SetPixelV(dc, x, y, value);
}

std::int32_t gfxDibStride(std::int32_t width, std::int32_t bitsPerPixel) {
  return static_cast<std::int32_t>((std::int64_t{width} * bitsPerPixel + 31) / 32 * 4);
}

bool gfxPixelWriterInit(gfxPixelWriter* w, const DIBSECTION& dib, COLORREF colour, std::uint16_t mode) {
  const BITMAPINFOHEADER& h = dib.dsBmih;
  // Only these are written byte by byte; palette and bit-field sections go
  // through GDI, which knows their layout.
  if (dib.dsBm.bmBits == nullptr || h.biCompression != BI_RGB ||
      (h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0)
    return false;
  *w = gfxPixelWriter{};
  w->width = h.biWidth;
  w->topDown = h.biHeight < 0;
  w->height = w->topDown ? -h.biHeight : h.biHeight;
  w->bits = static_cast<std::uint8_t*>(dib.dsBm.bmBits);
  w->bytesPerPixel = h.biBitCount / 8;
  w->sixteen = h.biBitCount == 16;
  w->channelMax = w->sixteen ? 31 : 255;
  w->stride = gfxDibStride(w->width, h.biBitCount);
  const std::int64_t full = std::int64_t{w->stride} * w->height;
  w->imageSize = h.biSizeImage != 0 ? std::min<std::uint32_t>(h.biSizeImage, static_cast<std::uint32_t>(full))
                                    : static_cast<std::uint32_t>(full);
  w->colour = colour & 0x00FFFFFF;  // palette-relative colours count as their RGB
  w->mode = mode;
  w->factor = mode & 0xFF;
  const int a = mode & 0xFF;
  w->inverse = 255 - a;
  w->premul[0] = a * GetRValue(w->colour);
  w->premul[1] = a * GetGValue(w->colour);
  w->premul[2] = a * GetBValue(w->colour);
  return true;
}

std::uint32_t gfxDibOffset(const gfxPixelWriter& w, std::int32_t x, std::int32_t y) {
  const std::int64_t row = w.topDown ? y : w.height - y - 1;
  return static_cast<std::uint32_t>(row * w.stride + std::int64_t{x} * w.bytesPerPixel);
}

void gfxWriteDibPixel(gfxPixelWriter* w) {
  if (w->x < 0 || w->y < 0 || w->x >= w->width || w->y >= w->height) return;
  if (std::uint64_t{w->offset} + static_cast<std::uint32_t>(w->bytesPerPixel) > w->imageSize) return;
  std::uint8_t* p = w->bits + w->offset;
  const std::uint16_t mode = w->mode;
  const int colour[3] = {GetRValue(w->colour), GetGValue(w->colour), GetBValue(w->colour)};
  if (w->sixteen) {
    const unsigned v = p[0] | (p[1] << 8);
    int ch[3] = {static_cast<int>((v >> 10) & 31), static_cast<int>((v >> 5) & 31), static_cast<int>(v & 31)};
    if (!(mode & 0x8000)) {
      for (int i = 0; i < 3; ++i) ch[i] = colour[i] * 31 / 255;
    } else if (gfxIsShade(mode)) {
      for (int& c : ch) c = gfxShadeChannelMax(c, w->factor, 31);
    } else if (gfxIsBlend(mode)) {
      for (int i = 0; i < 3; ++i) ch[i] = (ch[i] * 255 / 31 * w->inverse + w->premul[i]) / 255 * 31 / 255;
    } else {
      return;
    }
    const unsigned out = static_cast<unsigned>((ch[0] << 10) | (ch[1] << 5) | ch[2]) | (v & 0x8000);
    p[0] = static_cast<std::uint8_t>(out);
    p[1] = static_cast<std::uint8_t>(out >> 8);
    return;
  }
  // blue, green, red
  if (!(mode & 0x8000)) {
    p[0] = static_cast<std::uint8_t>(colour[2]);
    p[1] = static_cast<std::uint8_t>(colour[1]);
    p[2] = static_cast<std::uint8_t>(colour[0]);
  } else if (gfxIsShade(mode)) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(gfxShadeChannel(p[i], w->factor));
  } else if (gfxIsBlend(mode)) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>((p[i] * w->inverse + w->premul[2 - i]) / 255);
  }
}

namespace {

// Divides a value of at most 255 x 255 + 254 by 255, exactly.
inline std::uint32_t Div255(std::uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

}  // namespace

void gfxWriteDibRun(const gfxPixelWriter& w, std::int32_t n) {
  std::uint8_t* p = w.bits + w.offset;
  const std::uint16_t mode = w.mode;
  if (w.sixteen || (mode & 0x8000 && !gfxIsShade(mode) && !gfxIsBlend(mode))) {
    gfxPixelWriter one = w;
    for (std::int32_t k = 0; k < n; ++k, ++one.x, one.offset += static_cast<std::uint32_t>(w.bytesPerPixel))
      gfxWriteDibPixel(&one);
    return;
  }
  const std::uint8_t r = GetRValue(w.colour), g = GetGValue(w.colour), b = GetBValue(w.colour);
  const std::size_t step = static_cast<std::size_t>(w.bytesPerPixel);
  if (!(mode & 0x8000)) {
    // A solid run: a row fill (row_fill.h), the fourth byte of a 32-bit
    // pixel kept.
    if (step == 4) {
      const std::uint32_t rgb = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
      gfxFillRow32(reinterpret_cast<std::uint32_t*>(p), n, rgb);  // rows of a 32-bit section are 4-byte aligned
    } else {
      gfxFillRow24(p, n, b, g, r);
    }
    return;
  }
  if (gfxIsShade(mode)) {
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(gfxShadeChannel(c, w.factor));
    for (std::int32_t k = 0; k < n; ++k, p += step) {
      p[0] = table[p[0]];
      p[1] = table[p[1]];
      p[2] = table[p[2]];
    }
    return;
  }
  const std::uint32_t inv = static_cast<std::uint32_t>(w.inverse);
  const std::uint32_t pr = static_cast<std::uint32_t>(w.premul[0]), pg = static_cast<std::uint32_t>(w.premul[1]),
                      pb = static_cast<std::uint32_t>(w.premul[2]);
  if (step == 4) {
    // Red and blue side by side in two 16-bit lanes of one word: each lane's
    // c (255 - a) + a C stays below 65536, so the lanes never carry into
    // each other, and Div255 works on both at once.
    const std::uint32_t prb = (pr << 16) | pb;
    auto* q = reinterpret_cast<std::uint32_t*>(p);
    for (std::int32_t k = 0; k < n; ++k) {
      const std::uint32_t v = q[k];
      const std::uint32_t rb = (v & 0x00FF00FFu) * inv + prb;
      const std::uint32_t rbOut = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      q[k] = (v & 0xFF000000u) | rbOut | (Div255(((v >> 8) & 0xFF) * inv + pg) << 8);
    }
    return;
  }
  for (std::int32_t k = 0; k < n; ++k, p += step) {
    p[0] = static_cast<std::uint8_t>(Div255(p[0] * inv + pb));
    p[1] = static_cast<std::uint8_t>(Div255(p[1] * inv + pg));
    p[2] = static_cast<std::uint8_t>(Div255(p[2] * inv + pr));
  }
}

namespace {

COLORREF RunValue(const symPrimitive* p) {
  return gfxIsShade(p->mode) ? (p->mode & 0xFFu) : static_cast<COLORREF>(p->polygon.colour);
}

// Solid runs into a 32-bit DIB, clipped as gfxWritePixelRuns clips runs,
// written by row fills. Runs that meet end to end in memory are filled as
// one: a 32-bit DIB's rows have no padding, so whole rows follow one another
// (downwards in a top-down DIB, upwards in a bottom-up one), as the rows of
// a polygon wider than the area do. One long fill has one start and one end
// to align, and one call, instead of one a row. Every write of a solid call
// puts the same three bytes into a pixel and keeps its fourth, so the order
// in which the runs land does not matter. The joined runs lie inside the
// image, so their length fits an int32.
void FillSolidRuns32(gfxPixelWriter& w, gfxRowFill32 fill, std::int32_t count, const devPoint* runs,
                     const std::int32_t* lengths, std::int32_t ox, std::int32_t oy, std::int32_t areaW,
                     std::int32_t areaH) {
  const std::uint32_t rgb = (std::uint32_t{GetRValue(w.colour)} << 16) | (std::uint32_t{GetGValue(w.colour)} << 8) |
                            GetBValue(w.colour);
  // The pixels a run can reach: device rows oy up to oy + rows and columns
  // ox up to xEnd, the area's pixels that lie in the image (gfxWriteDibPixel
  // writes nothing beyond the image's width or height).
  const std::int64_t rows = std::max<std::int64_t>(0, std::min(areaH, w.height));
  const std::int64_t xEnd = std::int64_t{ox} + std::max<std::int64_t>(0, std::min(areaW, w.width));
  // Row 0 (the top one) and the step from a row to the one below, in pixels
  // (a 32-bit row is width pixels, without padding), as gfxDibOffset counts.
  auto* const bits = reinterpret_cast<std::uint32_t*>(w.bits);  // a 32-bit DIB's bits are 4-byte aligned
  std::uint32_t* const row0 = w.topDown ? bits : bits + std::int64_t{w.height - 1} * w.width;
  const std::int64_t step = w.topDown ? w.width : -std::int64_t{w.width};
  const std::uint32_t* const imageEnd = bits + w.imageSize / 4;
  std::uint32_t* first = nullptr;  // the fill not yet written
  std::uint32_t* end = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t y = std::int64_t{runs[i].y} - oy;
    if (static_cast<std::uint64_t>(y) >= static_cast<std::uint64_t>(rows)) continue;
    const std::int64_t x = std::max<std::int64_t>(runs[i].x, ox);
    const std::int64_t xStop = std::min(std::int64_t{runs[i].x} + lengths[i], xEnd);
    if (xStop <= x) continue;
    std::uint32_t* const q = row0 + y * step + (x - ox);
    std::uint32_t* const qEnd = q + (xStop - x);
    if (qEnd > imageEnd) {
      // A row past an image size smaller than the rows: pixel by pixel, as
      // many as fit.
      w.y = static_cast<std::int32_t>(y);
      for (w.x = static_cast<std::int32_t>(x - ox); w.x < xStop - ox; ++w.x) {
        w.offset = gfxDibOffset(w, w.x, w.y);
        gfxWriteDibPixel(&w);
      }
      continue;
    }
    if (q == end) {
      end = qEnd;
    } else if (qEnd == first) {
      first = q;
    } else {
      if (first != end) fill(first, static_cast<std::int32_t>(end - first), rgb);
      first = q;
      end = qEnd;
    }
  }
  if (first != end) fill(first, static_cast<std::int32_t>(end - first), rgb);
}

}  // namespace

void gfxWritePixelRuns(gfxContext* c, symPrimitive* p, std::int32_t count, const devPoint* runs,
                       const std::int32_t* lengths) {
  const COLORREF value = RunValue(p);
  const DIBSECTION* dib = nullptr;
  HDC dibDC = c->dc;
  std::int32_t ox = 0, oy = 0, areaW = 0, areaH = 0;
  if (c->dibSection != nullptr) {
    dib = &c->dibInfo;
    areaW = dib->dsBm.bmWidth;
    areaH = dib->dsBm.bmHeight;
  } else if (c->batch.section != nullptr) {
    // A reused buffer may be larger than the area it now mirrors: its rows
    // are addressed by its own size, the writes kept to the area.
    dib = &c->batch.sectionInfo;
    dibDC = c->batch.memoryDC;
    ox = c->batch.x;
    oy = c->batch.y;
    areaW = std::min(c->batch.width, dib->dsBm.bmWidth);
    areaH = std::min(c->batch.height, dib->dsBm.bmHeight);
  }
  gfxPixelWriter w;
  if (dib == nullptr || !gfxPixelWriterInit(&w, *dib, value, p->mode)) {
    // through GDI, at device coordinates or those of the buffer's DC
    if (dib == nullptr) dibDC = c->dc;
    for (std::int32_t i = 0; i < count; ++i)
      for (std::int32_t k = 0; k < lengths[i]; ++k)
        gfxShadePixel(dibDC, runs[i].x + k - ox, runs[i].y - oy, value, p->mode);
    return;
  }
  // A solid run into a 32-bit section is a row fill; the way to fill is
  // picked once for all the runs.
  if (!(w.mode & 0x8000) && w.bytesPerPixel == 4) {
    FillSolidRuns32(w, gfxChosenRowFill32(), count, runs, lengths, ox, oy, areaW, areaH);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t y = std::int64_t{runs[i].y} - oy;
    if (y < 0 || y >= areaH) continue;
    std::int64_t x = std::int64_t{runs[i].x} - ox, n = lengths[i];
    if (x < 0) {
      n += x;
      x = 0;
    }
    n = std::min<std::int64_t>(n, std::int64_t{areaW} - x);
    if (n <= 0) continue;
    w.y = static_cast<std::int32_t>(y);
    w.x = static_cast<std::int32_t>(x);
    w.offset = gfxDibOffset(w, w.x, w.y);
    // The whole run lies in one row of the image: write it at once, as
    // gfxWriteDibPixel would pixel by pixel.
    if (w.y < w.height && std::int64_t{w.x} + n <= w.width &&
        std::uint64_t{w.offset} + static_cast<std::uint64_t>(n) * w.bytesPerPixel <= w.imageSize) {
      gfxWriteDibRun(w, static_cast<std::int32_t>(n));
      continue;
    }
    for (; n > 0; --n, ++w.x) {
      w.offset = gfxDibOffset(w, w.x, w.y);
      gfxWriteDibPixel(&w);
    }
  }
}

void gfxSetCurrentPrimitive(gfxContext* c, symData* item) { c->currentPrimitive = item->primitive; }
