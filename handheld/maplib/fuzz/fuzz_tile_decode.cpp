// Tile records of arbitrary bytes through every feature accessor: header,
// offset table, group table, shape and label headers, points on both decode
// paths, names, line names, address ranges and links. The input is the
// locked record itself, so any read past it is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tiles/street_name.h"
#include "tiles/tile.h"

using namespace maplib::tiles;

namespace {

void Walk(TileRecord tile, Feature f) {
  if (!f) return;
  // The buffers have exactly the room the feature claims, so a decoder that writes one point too
  // many runs off the heap block, where the address sanitizer sees it.
  std::vector<devPoint> dev(FeaturePointCount(f));
  std::vector<geoPoint> geo(dev.size());
  UInt16 n = 0;
  TileHeader h;
  TileReadHeader(tile, &h);
  PointRotation rot{0.5, 0.8660254037844386, {120, 160}};
  FeatureGetPoints(f, &n, dev.data(), static_cast<UInt16>(dev.size()), 0xFFFFFFFFu, 0x00012345u, {-5, 7}, &rot);
  FeatureGetTilePoints(f, &n, geo.data(), static_cast<UInt16>(geo.size()), h);
  if (FeatureIsLabel(f)) {
    LabelHeader lh;
    // The loop goes one past the last reference: with refs at 3 it asks for 0 to 3, and the extra
    // index must not cause a read outside the record.
    if (LabelReadHeader(f, &lh))
      for (UInt8 i = 0; i <= lh.refs; ++i) TilePointer(tile, LabelGetShapeRef(f, i));
    char text[256];
    LabelJoinNames(LabelGetNames(f), text, sizeof text);
    StreetNameText(f, text, sizeof text);
    const Feature run = LabelChooseStreetRun(tile, f);
    if (run) {
      std::vector<devPoint> pts(FeaturePointCount(run));
      UInt16 k = 0;
      UInt16 longest = 0;
      // The points must be decoded before LongestSegment looks at them. It yields the index of a
      // segment's first point, so the end is at longest + 1, used only when a segment was found.
      if (FeatureGetPoints(run, &k, pts.data(), static_cast<UInt16>(pts.size()), 0x30000, 0x28000, {0, 0}, nullptr) &&
          LongestSegment(pts.data(), k, &longest)) {
        NamePlacement p;
        PlaceNameAlongSegment(pts[longest], pts[longest + 1], 40, 12, 0, &p);
      }
    }
    return;
  }
  ShapeHeader sh;
  ShapeReadHeader(f, &sh);
  Feature name = LineGetName(tile, f);
  if (name) {
    // A smaller buffer than the one for labels, so long joined names meet the size limit sooner.
    char text[64];
    LabelJoinNames(LabelGetNames(name), text, sizeof text);
  }
  TilePointer(tile, sh.label);
  RangeTable t;
  // Without a range table two entries are assumed; the loop also asks for the index just past the
  // count, and 64 bounds the work.
  const UInt16 entries = LineGetRangeTable(f, &t) ? t.count : 2;
  for (UInt16 e = 0; e <= entries && e < 64; ++e) {
    UInt32 v[4];
    UInt16 start;
    LineGetRangeEntry(f, e, &v[0], &v[1], &v[2], &v[3]);
    LineGetRangeStart(f, e, &start);
  }
  UInt32 range[4];
  LineGetAddressRange(f, kAllRanges, range);
  UInt16 link;
  ShapeGetLink(f, &link);
  // The room is fixed at 8 whatever the shape's point count, so ShapePointsGet must respect the
  // limit it is given.
  geoPoint stretch[8];
  UInt16 stretchCount = 0;
  ShapePointsGet(f, &stretchCount, stretch, 8);
  LineWidthForClass(static_cast<Int8>(sh.kind), sh.classCode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFF) return 0;  // records are below 64 KB
  TileRecord tile{data, static_cast<UInt32>(size)};
  TileHeader h;
  if (!TileReadHeader(tile, &h)) {
    // Even with an unreadable header, asking for a feature must not read past the record.
    TileGetFeature(tile, 0);
    return 0;
  }
  // Summed in 32 bits, since the two counts together can exceed 16 bits.
  const std::uint32_t total = std::uint32_t{h.shapes} + h.labels;
  for (std::uint32_t i = 0; i < total && i < 512; ++i) Walk(tile, TileGetFeature(tile, static_cast<UInt16>(i)));
  for (UInt16 i = 0; i < h.labels && i < 256; ++i) Walk(tile, TileGetLabel(tile, i));
  for (UInt16 i = 0; i < h.searchable && i < 256; ++i) Walk(tile, TileGetSearchable(tile, i));
  for (UInt16 i = 0; i < h.groups && i < 256; ++i) {
    TileGroup g;
    // The offsets a group reports are fed back into the reverse lookup, with the flag telling
    // shapes from labels.
    if (TileGetGroup(tile, i, &g)) {
      TileGroupOfOffset(tile, g.firstShape, false);
      TileGroupOfOffset(tile, g.lastLabel, true);
    }
  }
  return 0;
}
