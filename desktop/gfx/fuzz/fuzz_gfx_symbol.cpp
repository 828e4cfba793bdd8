// Fuzzes the symbol and text primitives with outside records: a vector-
// symbol pool, a string pool of face lists and the bytes of a boxed text.
// Input: 8 bytes of choices (symbol id low byte, width, height, outline
// width (signed), rotation (signed, x 30 tenths), item rotation (signed,
// x 30), bit flags: 0 rotate at draw, 1 symbol ratio 2.5, 2 halo, 3 shadow,
// 4 boxed word, 5 fill grid shift, 6 jitter, 7 a second symbol offset;
// the split), then the rest cut at the split: the vector pool (symbol 0 at
// offset 0, symbol 1 at the pool's middle), and a string pool whose text
// serves as face list (offset 0) and as boxed text. Drawn on a 64 x 64
// section; the rectangles, element count and pick info of every element.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "internal.h"

namespace {

HDC gDC = nullptr;
HBITMAP gSection = nullptr;

void Init() {
  if (gDC != nullptr) return;
  gDC = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = 64;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  gSection = CreateDIBSection(gDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(gDC, gSection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  Init();
  const std::uint8_t flags = data[6];
  const std::size_t rest = size - 8;
  const std::size_t split = rest == 0 ? 0 : data[7] % (rest + 1);
  std::vector<std::uint8_t> pool(data + 8, data + 8 + split);
  std::vector<char> strings(data + 8 + split, data + size);
  strings.push_back(0);
  const std::int32_t offsets[2] = {0, (flags & 0x80) ? static_cast<std::int32_t>(pool.size() / 2) : -4};

  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, gDC);
  c->deviceRect = devRect{0, 0, 63, 63};
  c->symbolDpiRatio = (flags & 2) ? 2.5 : 1.0;
  c->textDpiRatio = (flags & 2) ? 1.7 : 1.0;

  symFont font;
  font.faceList = 0;
  font.size = data[2] % 40;
  font.style = ((flags & 4) ? symFontHalo : 0) | ((flags & 8) ? symFontShadow : 0) | (data[3] & 0x3F0u);
  symFeatTable table{};
  table.vectorSymbols = offsets;
  table.vectorSymbolCount = 2;
  table.vectorPool = pool.data();
  table.vectorPoolSize = static_cast<std::uint32_t>(pool.size());
  table.dashPool = strings.data();
  table.dashPoolSize = static_cast<std::uint32_t>(strings.size());
  table.fonts = &font;
  table.fontCount = 1;
  gfxSetFeatTable(c, &table, nullptr, nullptr);
  const std::vector<char> before = strings;
  gfxInitFontPriv(c, &font, &table);
  if (strings != before) __builtin_trap();  // the pool is the symbolizer's
  if (font.faceName[31] != 0) __builtin_trap();

  // A point or vector symbol.
  symPrimitive p;
  p.type = symTypeSymbol;
  p.symbol.id = static_cast<std::int16_t>(data[0] < 128 ? data[0] % 20 : 100 + (data[0] & 1));
  p.symbol.width = static_cast<std::int16_t>(data[1] % 64);
  p.symbol.height = static_cast<std::int16_t>(data[2] % 64);
  p.symbol.outlineWidth = static_cast<std::int8_t>(data[3]) / 16;
  p.symbol.fillColour = 0x00336699;
  p.symbol.outlineColour = (data[3] & 1) ? -1 : 0;
  p.symbol.bitmap = -1;
  p.symbol.rotateAtDraw = flags & 1;
  p.symbol.rotation = static_cast<std::int16_t>(static_cast<std::int8_t>(data[4]) * 30);
  p.symbol.offsetX = static_cast<std::int8_t>(data[5]);
  p.symbol.offsetY = static_cast<std::int8_t>(data[4]);
  gfxInitPrimitivePriv(c, &p, &table);
  symDataSymbol item;
  item.primitive = &p;
  item.x = 32;
  item.y = 32;
  item.rotation = static_cast<std::int16_t>(static_cast<std::int8_t>(data[5]) * 30);
  if (p.draw != nullptr) p.draw(c, &item);
  datRect r{};
  gfxSymbolSetMBR(c, &item, &r);
  const int count = gfxPolyVSymbolGetElementCount(&p);
  for (int e = -1; e <= count && e < 64; ++e) {
    pickDataVectorSymbol pick{};
    devPoint pts[16];
    gfxPolyVSymbolGetInfo(c, &item, e, &pick, pts, 16);
    gfxPolyVSymbolGetInfo(c, &item, e, &pick, nullptr, 0);
  }
  gfxDestroyPrimitivePriv(&p);

  // The same pool as a symbol fill.
  symPrimitive fill;
  fill.type = symTypePolygon;
  fill.polygon.colour = 0x00204080;
  fill.polygon.background = -1;
  fill.polygon.bitmap = -1;
  fill.polygon.symbolId = static_cast<std::uint16_t>(p.symbol.id);
  fill.polygon.fillFlags = static_cast<std::uint16_t>((flags >> 5) & 3);
  fill.polygon.symbolParam[0] = data[1] % 32;
  fill.polygon.symbolParam[1] = data[2] % 32;
  fill.polygon.spacingX = data[4];
  fill.polygon.spacingY = data[5];
  gfxInitPrimitivePriv(c, &fill, &table);
  // Reaching past the 64-pixel view on every side; not much further, as a
  // symbol as large as the view (the pool's floats are free) drawn at
  // every grid position of a huge polygon is slow without being wrong.
  devPoint square[] = {{-150, -150}, {150, -140}, {140, 150}, {-140, 140}};
  symDataPolygon area;
  area.primitive = &fill;
  area.count = 4;
  area.points = square;
  if (fill.draw != nullptr) fill.draw(c, &area);
  gfxDestroyPrimitivePriv(&fill);

  // The string pool's text as a boxed label.
  symPrimitive t;
  t.type = symTypeText;
  t.word = (flags & 0x10) ? 0x04120015u : 0u;
  t.text.boxed = 1;
  t.text.font = 0;
  t.text.colour = 0;
  t.text.background = -1;
  t.text.margin = static_cast<std::int8_t>(data[5]);
  t.text.lineSpacing = static_cast<std::int8_t>(data[4]);
  t.text.layout = data[0];
  gfxInitPrimitivePriv(c, &t, &table);
  symDataText label;
  label.primitive = &t;
  label.x = 4;
  label.y = 4;
  label.rotation = static_cast<std::int8_t>(data[5]) * 30;
  label.text = strings.data();
  if (t.draw != nullptr) t.draw(c, &label);
  gfxSetBoxedTextMBR(c, &label, &r, nullptr);
  gfxMetrics m{};
  gfxGetGfxMetrics(c, &label, &m);
  t.text.boxed = 0;
  t.word = 0;
  gfxTextSetMBR(c, &label, &r, label.corner);
  gfxTextGetCellRect(c, &label, &r);
  gfxGetTextExtent(c, &label);
  gfxDestroyPrimitivePriv(&t);
  gfxDestroyFontPriv(&font);

  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  return 0;
}
