// Fuzzes bitmap file images of a feature table through gfxBmpGetProperties,
// gfxRealizeBitmap and the span writers that draw them.
// Input: 4 bytes transparent pixel (little-endian), 1 byte of choices (bits
// 0-1 symbol ratio, bit 2 DIB sections, bits 3-4 the span writer, bits 5-6
// the draw mode), then the data block holding the file image at offset 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const auto key = static_cast<std::int32_t>(U32(data));
  const std::uint8_t choices = data[4];
  std::vector<std::uint8_t> block(data + 5, data + size);
  // Keep each run small: images up to 64K pixels (the library itself takes
  // up to 16M).
  if (block.size() >= 26) {
    const auto w = static_cast<std::int64_t>(static_cast<std::int32_t>(U32(block.data() + 18)));
    auto h = static_cast<std::int64_t>(static_cast<std::int32_t>(U32(block.data() + 22)));
    if (h < 0) h = -h;
    if (w * h > 65536) return 0;
  }
  symBitmap bitmap{};
  bitmap.transparentPixel = key;
  symFeatTable table{};
  table.bitmaps = &bitmap;
  table.bitmapCount = 1;
  table.dataBlock = block.data();
  table.dataBlockSize = static_cast<std::uint32_t>(block.size());

  static const double ratios[] = {0.5, 1.0, 1.5, 2.5};
  gfxContext* c = gfxCreateGC();
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = 12;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, section);
  gfxSetDC(c, dc);
  gfxSetSymbolDpiRatio(c, ratios[choices & 3]);
  const std::int32_t on = (choices >> 2) & 1;
  gfxSetOption(c, gfxOptionDIBSections, &on);
  gfxSetFeatTable(c, &table, nullptr, nullptr);

  (void)gfxBmpGetProperties(&table, c, 0, -1);
  (void)gfxBmpGetProperties(&table, c, 0, 0);
  if (gfxRealizeBitmap(c, &bitmap, &table, 15) == 0) (void)gfxRealizeBitmap(c, &bitmap, &table, 1);

  symPrimitive p{};
  p.type = symTypePolygon;
  p.mode = static_cast<std::uint16_t>((choices >> 5) & 3) == 0 ? 3 : (choices >> 5) == 1 ? 6 : 0x9040;
  p.polygon.bitmap = 0;
  p.polygon.colour = static_cast<std::int32_t>(RGB(10, 20, 30));
  p.polygon.background = static_cast<std::int32_t>(RGB(200, 100, 0));
  const devPoint runs[] = {{-5, -1}, {-3, 0}, {2, 5}, {14, 11}, {0, 12}};
  const std::int32_t lengths[] = {4, 30, 7, 9, 3};
  switch ((choices >> 3) & 3) {
    case 0: gfxSpanTiledBitmap(c, &p, 5, runs, lengths); break;
    case 1: gfxSpanTiledMonochrome(c, &p, 5, runs, lengths); break;
    case 2: gfxSpanTiledBrushMask(c, &p, 5, runs, lengths); break;
    default: gfxSpanTiledKeyed(c, &p, 5, runs, lengths); break;
  }
  gfxSetDIBSection(c, section);
  gfxWritePixelRuns(c, &p, 5, runs, lengths);

  gfxDestroyBitmapPriv(&bitmap);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  return 0;
}
