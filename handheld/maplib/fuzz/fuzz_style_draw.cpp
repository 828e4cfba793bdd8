// Tile records of arbitrary bytes drawn through the styling: every shape
// and label goes through gfxInitPrimitive and its draw routine (areas,
// lines with their decorations, symbols, point labels, street names and
// badges with their references) onto a small surface. The input is the
// locked record itself, so any read past it is a finding. The record's
// size picks the magnification and whether the view is turned.
#include <cstddef>
#include <cstdint>

#include "gfx/gfx.h"
#include "map/gfx.h"
#include "map/view.h"
#include "tiles/tile.h"

namespace {

// The drawing surface lives for the whole run; the view and the drawing
// globals are made and freed for each input.
struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(240, 320, 1, 32, nullptr);
  Surface() {
    SelectObject(dc, bitmap);
    gfxSetDC(dc);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Surface s;
  if (size > 0xFFFF) return 0;  // records are below 64 KB
  const maplib::tiles::TileRecord tile{data, static_cast<UInt32>(size)};
  maplib::tiles::TileHeader h;
  if (!maplib::tiles::TileReadHeader(tile, &h)) return 0;
  gfxInit();
  MapHandle map = nullptr;
  if (mapCreate(&map, devRect{0, 0, 240, 320}) != 0) return 0;
  GfxContext* gc = gfxCreateGC();
  gc->dc = s.dc;
  maplib::view::TileTransform t;
  t.valid = 1;
  t.xstep = (239u << 16) / 255 * (1 + size % 3);
  t.ystep = (319u << 16) / 255;
  t.originX = -static_cast<Int32>(size % 200);
  t.mag = static_cast<Int8>(8 + size % 7);
  t.rotated = size % 2;
  t.sine = 0.5;
  t.cosine = 0.8660254037844386;
  t.center = devPoint{120, 160};
  maplib::view::DrawRequest request;
  request.map = map;
  request.tile = tile;
  request.transform = &t;
  BeginDrawResources();
  for (UInt16 i = 0; i < h.shapes && i < 256; ++i) {
    const auto f = maplib::tiles::TileGetFeature(tile, i);
    gfxInitPrimitive(gc, f.data);
    maplib::view::GfxDraw(gc, f, request);
  }
  for (UInt16 i = 0; i < h.labels && i < 256; ++i) {
    const auto f = maplib::tiles::TileGetLabel(tile, i);
    gfxInitPrimitive(gc, f.data);
    maplib::view::GfxDraw(gc, f, request);
  }
  EndDrawResources();
  gfxDestroyGC(gc);
  mapDestroy(map);
  gfxDeInit();
  return 0;
}
