// Fuzzes raster images from outside (image buffers and table bitmaps)
// through gfxLoadRasterSource and each drawing path.
// Input: 16 bytes of header (width, height as 16-bit little-endian words;
// bit count; colour count; bits 0-1 of the source: buffer, table bitmap;
// the draw mode's low byte; the mode's high byte; the raster kind; the
// rotation in 24ths of a turn; the device flags and OS kind; the corners'
// left, top, right, bottom as signed bytes; the key colour's flag, the
// primitive's colour, the item's own GDI bitmap (made from the bytes) and
// corners scaled by 64, far beyond the view), then the buffer (or the
// table's data block holding a file image at offset 0).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal.h"
#include "proj/proj.h"
#include "raster.h"

namespace {

struct Input {
  projObject* proj;
  rasterImage* image;
};

int Callback(void* user, OBJID, void* out) {
  auto* in = static_cast<Input*>(user);
  auto* info = static_cast<projRasterInfo*>(out);
  info->projection = in->proj;
  info->image = in->image;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  const int width = data[0] | (data[1] << 8), height = data[2] | (data[3] << 8);
  const std::uint8_t* rest = data + 16;
  const std::size_t restSize = size - 16;
  std::vector<std::uint8_t> block(rest, rest + restSize);
  static const std::uint8_t palette[1024] = {};

  rasterImage image{};
  image.bits = block.data();
  image.size = static_cast<std::uint32_t>(block.size());
  image.width = width;
  image.height = height;
  image.bitsPerPixel = data[4];
  image.colourCount = data[5];
  image.colours = palette;
  image.hasKey = data[15] & 1;
  image.keyRed = data[15];
  if (std::int64_t{width} * height > 65536) return 0;  // keep each run small

  symBitmap bitmap{};
  symFeatTable table{};
  table.bitmaps = &bitmap;
  table.bitmapCount = 1;
  table.dataBlock = block.data();
  table.dataBlockSize = static_cast<std::uint32_t>(block.size());
  if (block.size() >= 26) {
    const std::int64_t w = static_cast<std::int32_t>(block[18] | (block[19] << 8) | (block[20] << 16) |
                                                     (static_cast<std::uint32_t>(block[21]) << 24));
    std::int64_t h = static_cast<std::int32_t>(block[22] | (block[23] << 8) | (block[24] << 16) |
                                               (static_cast<std::uint32_t>(block[25]) << 24));
    if (h < 0) h = -h;
    if (w * h > 65536) return 0;
  }

  gfxContext* c = gfxCreateGC();
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 24;
  info.bmiHeader.biHeight = 16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, section);
  gfxSetDC(c, dc);
  c->deviceRect = devRect{0, 0, 23, 15};
  c->osKind = 1 + (data[9] >> 4) % 3;
  c->deviceFlags = data[9] & 1;
  c->flags = (c->flags & ~gfxFlagTransparencyMask) | (data[9] & 6);
  gfxSetFeatTable(c, &table, nullptr, nullptr);

  projObject proj{};
  proj.rasterKind = data[7];
  proj.rotation = (data[8] % 24) * 6.283185307179586 / 24;
  proj.windowCentre = devPoint{12, 8};
  proj.pixelsPerUnitX = proj.pixelsPerUnitY = 1.0 / 65536;
  const int scale = (data[15] & 8) ? 64 : 1;
  const int l = static_cast<std::int8_t>(data[10]) * scale, t = static_cast<std::int8_t>(data[11]) * scale;
  const int r = static_cast<std::int8_t>(data[12]) * scale, b = static_cast<std::int8_t>(data[13]) * scale;
  proj.west = (l - 12) * 65536;
  proj.east = (r + 1 - 12) * 65536;
  proj.north = -(t - 8) * 65536;
  proj.south = -(b + 1 - 8) * 65536;
  Input in{&proj, &image};
  gfxSetDataCallback(c, &Callback, &in);

  // The item's own bitmap: up to 32 x 32 pixels coloured from the bytes.
  HBITMAP own = nullptr;
  if (data[15] & 4) {
    const int ow = 1 + data[0] % 32, oh = 1 + data[2] % 32;
    own = CreateCompatibleBitmap(dc, ow, oh);
    HDC m = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(m, own);
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) {
        const std::size_t k = (static_cast<std::size_t>(y) * ow + x) * 3;
        if (k + 2 < block.size()) SetPixel(m, x, y, RGB(block[k], block[k + 1], block[k + 2]));
      }
    SelectObject(m, o);
    DeleteDC(m);
  }

  symPrimitive prim{};
  prim.type = symTypeRaster;
  prim.mode = static_cast<std::uint16_t>(data[6] | (data[14] << 8));
  prim.raster = symRasterFields{(data[15] & 2) ? 0x00102030 : -1, -1, (data[4] & 0x80) ? 0 : -1};
  if (gfxInitPrimitivePriv(c, &prim, nullptr) == 0) {
    symDataRaster item{};
    item.primitive = &prim;
    item.corner[0] = {l, t};
    item.corner[1] = {r, b};
    item.corner[2] = {r, t};
    item.corner[3] = {l, b};
    item.isGdiBitmap = own != nullptr ? 1 : 0;
    item.gdiBitmap = own;
    prim.draw(c, &item);
  }
  gfxDestroyPrimitivePriv(&prim);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  if (own != nullptr) DeleteObject(own);
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  return 0;
}
