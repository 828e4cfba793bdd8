// Fuzzes the line set-up and drawing and the scan-line filler.
// Input: 1 byte of choices (bits 0-1 the line ratio, bit 2 Windows 9x, bit 3
// a background colour, bits 4-7 the pen style), 1 byte width (signed, in
// halves of a line unit), 1 byte dash string length n (at most 16), n bytes
// of dash string, then points as pairs of little-endian int32 (at most 64),
// drawn as a polyline and filled as a polygon on a 64 x 64 section. A byte
// left over after the points chooses more: bits 0-1 the end cap and bits
// 2-3 the join of the pen style, bit 4 a pattern bitmap (a wide line is
// then a widened path filled with it), bit 5 a clip region of the points
// (WINDING), bit 6 the points also filled as a polygon with a 9 x 8 keyed
// pattern through TransparentBlt (a polygon region in a memory context).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal.h"

namespace {

std::int32_t I32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}

// A 9 x 8 24-bit bitmap file image, pixel 1 a colour of its own (the key).
std::vector<std::uint8_t> PatternFile() {
  const int w = 9, h = 8, stride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> f(54 + static_cast<std::size_t>(stride) * h, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = f.data() + 54 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
      px[0] = static_cast<std::uint8_t>(x % 2 ? 255 : 40 * y);
      px[1] = static_cast<std::uint8_t>(x % 2 ? 0 : 20 * x);
      px[2] = static_cast<std::uint8_t>(x % 2 ? 255 : 100);
    }
  return f;
}

std::int64_t gSpanPixels = 0;
void CountSpans(gfxContext*, symPrimitive*, std::int32_t count, const devPoint*, const std::int32_t* lengths) {
  if (count < 0 || count > gfxScanBatch) __builtin_trap();
  for (std::int32_t i = 0; i < count; ++i) {
    if (lengths[i] < 0 || lengths[i] > 64) __builtin_trap();  // clipped to the 64-pixel box
    gSpanPixels += lengths[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t choices = data[0];
  const auto width = static_cast<float>(static_cast<std::int8_t>(data[1])) * 0.5f;
  const std::size_t n = data[2] & 15u;
  if (size < 3 + n) return 0;
  std::vector<char> pool(data + 3, data + 3 + n);
  pool.push_back(0);
  std::vector<devPoint> points;
  std::size_t at = 3 + n;
  for (; at + 8 <= size && points.size() < 64; at += 8) points.push_back(devPoint{I32(data + at), I32(data + at + 4)});
  const std::uint8_t extra = at < size ? data[at] : 0;

  static const double kRatios[] = {1.0, 0.3, 2.5, 7.0};
  gfxContext* c = gfxCreateGC();
  c->lineDpiRatio = kRatios[choices & 3];
  c->osKind = choices & 4 ? 2 : 1;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = 64;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, section);
  gfxSetDC(c, dc);
  c->deviceRect = devRect{0, 0, 63, 63};

  static const std::vector<std::uint8_t> kPattern = PatternFile();
  symBitmap bitmap{};
  bitmap.imageOffset = 0;
  bitmap.transparentPixel = 1;
  symFeatTable table{};
  table.dashPool = pool.data();
  table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
  table.bitmaps = &bitmap;
  table.bitmapCount = 1;
  table.dataBlock = const_cast<std::uint8_t*>(kPattern.data());
  table.dataBlockSize = static_cast<std::uint32_t>(kPattern.size());
  gfxSetFeatTable(c, &table, nullptr, nullptr);
  HRGN clip = nullptr;
  if (extra & 0x20) {
    clip = CreatePolygonRgn(reinterpret_cast<const POINT*>(points.data()), static_cast<int>(points.size()), WINDING);
    SelectClipRgn(dc, clip);
  }
  symPrimitive line;
  line.type = symTypeLine;
  line.line.width = width;
  line.line.colour = 0x102030;
  line.line.background = choices & 8 ? 0x405060 : -1;
  line.line.penStyle = (choices >> 4) | ((extra & 3) << 8) | (((extra >> 2) & 3) << 12);
  line.line.dashOffset = n == 0 ? 0xFFFFFFFFu : 0u;
  line.line.patternBitmap = extra & 0x10 ? 0 : -1;
  if (gfxInitPrimitivePriv(c, &line, &table) == 0) {
    symDataLine item;
    item.primitive = &line;
    item.count = static_cast<std::int32_t>(points.size());
    item.points = points.data();
    line.draw(c, &item);
    datRect r;
    gfxLineSetMBR(c, &item, &r);
  }
  gfxDestroyPrimitivePriv(&line);

  symPrimitive polygon;
  polygon.type = symTypePolygon;
  polygon.spanWriter = &CountSpans;
  symDataPolygon shape;
  shape.primitive = &polygon;
  shape.count = static_cast<std::int32_t>(points.size());
  shape.points = points.data();
  gfxScanFillPolygon(c, &shape);

  if (extra & 0x40) {
    gfxSetTransparencyMethod(c, 2);
    symPrimitive tiled;
    tiled.type = symTypePolygon;
    tiled.polygon.bitmap = 0;
    tiled.polygon.background = 0;
    tiled.polygon.symbolId = 65535;
    if (gfxInitPrimitivePriv(c, &tiled, &table) == 0) {
      symDataPolygon item;
      item.primitive = &tiled;
      item.count = static_cast<std::int32_t>(points.size());
      item.points = points.data();
      tiled.draw(c, &item);
    }
    gfxDestroyPrimitivePriv(&tiled);
  }

  SelectClipRgn(dc, nullptr);
  if (clip != nullptr) DeleteObject(clip);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  gfxDestroyBitmapPriv(&bitmap);
  return 0;
}
