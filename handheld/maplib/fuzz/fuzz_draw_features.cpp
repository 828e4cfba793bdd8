// Arbitrary bytes as a tile record through the drawing rules (visibility by
// class, window tests, label levels, the tile window) and, taken as the data
// of a 'GS' section, through the place-list reader and the name score. Any
// read outside the input is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "search/search.h"
#include "tiles/tile.h"

using namespace maplib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tiles::TileRecord tile{data, static_cast<UInt32>(size)};
  tiles::TileHeader h;
  if (tiles::TileReadHeader(tile, &h)) {
    draw::TileWindowFor(geoRect{h.box.xmin / 2, h.box.ymin, h.box.xmax, h.box.ymax / 3 * 2}, h.box);
    const draw::TileWindow w{10, 20, 200, 250};
    const UInt32 total = std::uint32_t{h.shapes} + h.labels;
    for (UInt32 i = 0; i < total && i < 4096; ++i) {
      const tiles::Feature f = tiles::TileGetFeature(tile, static_cast<UInt16>(i));
      for (UInt16 flags : {0x0000, 0x01FF, 0x0022}) draw::FeatureIsShown(flags, tile, f, static_cast<Int8>(2 + i % 13));
      draw::FeatureInWindow(tile, f, w);
      draw::FeatureClassCode(f);
      if (f && f.kind() >= 128) {
        draw::LabelDotLevel(f);
        draw::LabelSymbolLevel(f);
      }
    }
  }
  const search::PlaceList l = search::PlaceListOf(data, static_cast<UInt16>(size > 0xFFFF ? 0xFFFF : size));
  std::string name;
  for (UInt16 i = 0; i < l.entries && i < 4096; ++i) {
    UInt16 offs[3];
    if (!search::PlaceEntry(l, i, offs)) break;
    for (UInt16 o : offs) search::PlaceName(l, o, &name);
  }
  const std::size_t half = size / 2;
  UInt16 score = 0;
  search::NameMatchScore(reinterpret_cast<const char*>(data), half, reinterpret_cast<const char*>(data + half),
                         size - half, &score);
  return 0;
}
