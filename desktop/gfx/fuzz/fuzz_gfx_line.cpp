// Fuzzes the line set-up and drawing and the scan-line filler.
// Input: 1 byte of choices (bits 0-1 the line ratio, bit 2 Windows 9x, bit 3
// a background colour, bits 4-7 the pen style), 1 byte width (signed, in
// halves of a line unit), 1 byte dash string length n (at most 16), n bytes
// of dash string, then points as pairs of little-endian int32 (at most 64),
// drawn as a polyline and filled as a polygon on a 64 x 64 section.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal.h"

namespace {

std::int32_t I32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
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
  for (std::size_t at = 3 + n; at + 8 <= size && points.size() < 64; at += 8)
    points.push_back(devPoint{I32(data + at), I32(data + at + 4)});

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

  symFeatTable table{};
  table.dashPool = pool.data();
  table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
  symPrimitive line;
  line.type = symTypeLine;
  line.line.width = width;
  line.line.colour = 0x102030;
  line.line.background = choices & 8 ? 0x405060 : -1;
  line.line.penStyle = choices >> 4;
  line.line.dashOffset = n == 0 ? 0xFFFFFFFFu : 0u;
  line.line.patternBitmap = -1;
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

  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  return 0;
}
