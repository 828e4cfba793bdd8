// The pick engine: the added items and the tile features under a device
// rectangle, and the exported pick calls over it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/lock.h"
#include "draw/cache_access.h"
#include "draw/draw.h"
#include "pick/pick.h"
#include "proj/projection.h"
#include "sources/sources.h"
#include "tiles/cover.h"
#include "view/view.h"

namespace maplib::pick {
namespace {

constexpr UInt32 kPickWord0 = 0x01000000;

// Kind-5 pick results' style bytes: 0, 6, 13, -, u16 1800, 18, -, u16 160.
void SetPickStyle(PrimPointRecord* r) {
  const UInt16 a = 1800, b = 160;
  r->style[0] = 0;
  r->style[1] = 6;
  r->style[2] = 13;
  // Copied as bytes because the target lies inside a byte array and need not be aligned for a
  // UInt16.
  std::memcpy(r->style + 4, &a, 2);
  r->style[6] = 18;
  std::memcpy(r->style + 8, &b, 2);
}

// The distance of the feature from the start of its tile; TileGroupOfOffset takes it to find the
// feature's group.
UInt16 OffsetIn(tiles::TileRecord tile, tiles::Feature f) { return static_cast<UInt16>(f.data - tile.data); }

// The device points of a feature through the transform; false when damaged.
bool DevicePoints(tiles::Feature f, const view::TileTransform& t, std::vector<devPoint>* out) {
  const UInt16 n = tiles::FeaturePointCount(f);
  if (n == 0) return false;
  // The buffer is sized from the stored count and then cut to the number of points really decoded,
  // so callers can trust pts.size().
  out->resize(n);
  const tiles::PointRotation rot{t.sine, t.cosine, t.center};
  UInt16 got = 0;
  if (!tiles::FeatureGetPoints(f, &got, out->data(), n, t.xstep, t.ystep, devPoint{t.originX, t.originY},
                               t.rotated ? &rot : nullptr)) {
    return false;
  }
  out->resize(got);
  return got > 0;
}

// A malloc'd copy of device points as primitive points; null when short.
PrimPoint* OwnedPoints(const std::vector<devPoint>& pts) {
  // At least one element is requested, so an empty vector does not look like a failed allocation.
  auto* p = static_cast<PrimPoint*>(std::malloc(sizeof(PrimPoint) * (pts.empty() ? 1 : pts.size())));
  if (!p) return nullptr;
  for (std::size_t i = 0; i < pts.size(); ++i) p[i] = PrimFromDev(pts[i].x, pts[i].y);
  return p;
}

// A malloc'd terminated copy of n characters; null for an empty text.
Char* OwnedText(const char* s, std::size_t n) {
  if (n == 0) return nullptr;
  auto* t = static_cast<Char*>(std::malloc(n + 1));
  if (!t) return nullptr;
  std::memcpy(t, s, n);
  t[n] = 0;
  return t;
}

// Inserts the primitive (the list keeps a copy) and frees the one built here.
void InsertBuilt(MapViewRecord* map, Primitive* p) {
  // Descending insertion lets picks with equal sort keys keep the order in which they were found.
  PrimitiveListInsert(&map->picks, *p, 1, nullptr, true);
  DestroyPrimitive(p);
}

// The joined name of a label feature, bounded by the 256-byte text.
std::size_t JoinedName(tiles::Feature label, char (&buf)[256]) {
  buf[0] = 0;
  const tiles::NameArea names = tiles::LabelGetNames(label);
  if (!names || names.parts == 0) return 0;
  return tiles::LabelJoinNames(names, buf, sizeof buf);
}

// Adds a point primitive for each label of kind 128 or 129 whose first device point lies in the
// rectangle, edges included. The text is optional: a label without a name, or whose name could not
// be copied, is still picked.
void PickLabels(MapViewRecord* map, tiles::TileRecord tile, const tiles::TileHeader& h, const view::TileTransform& t,
                const devRect& rect, UInt16 sourceIndex, bool* found) {
  for (UInt16 j = 0; j < h.labels; ++j) {
    const tiles::Feature f = tiles::TileGetLabel(tile, j);
    if (!f || (f.kind() != 128 && f.kind() != 129)) continue;
    std::vector<devPoint> pts;
    if (!DevicePoints(f, t, &pts)) continue;
    // DevicePoints succeeds only with at least one point, so the first element exists.
    const devPoint at = pts[0];
    if (at.x < rect.left || at.x > rect.right || at.y < rect.top || at.y > rect.bottom) continue;
    char name[256];
    const std::size_t n = JoinedName(f, name);
    Primitive p;
    p.word0 = kPickWord0;
    p.offset = OffsetIn(tile, f);
    // The source index fills the upper 16 bits and the group the lower ones: source 2 with group 5
    // gives 0x00020005.
    p.id = tiles::TileGroupOfOffset(tile, static_cast<UInt16>(p.offset), true) | (UInt32{sourceIndex} << 16);
    p.kind = kPrimPoint;
    p.count = 1;
    p.classCode = draw::FeatureClassCode(f);
    auto* r = new (std::nothrow) PrimPointRecord;
    p.points = OwnedPoints(pts);
    // The record is not yet attached to p, so DestroyPrimitive would not reach it and it is
    // deleted separately.
    if (!r || !p.points) {
      delete r;
      DestroyPrimitive(&p);
      continue;
    }
    p.record = r;
    SetPickStyle(r);
    r->text = OwnedText(name, n);
    // The length follows the copy, not the name, so it is 0 when no text was stored.
    r->textLength = static_cast<UInt16>(r->text ? n : 0);
    InsertBuilt(map, &p);
    *found = true;
  }
}

// Tests the shapes from last to first. Lines are compared with the whole rectangle and all that
// meet it are added. Areas are compared with its middle only, and just while nothing has been
// found, so at most one area is taken and a label or line found earlier, even in a previous tile,
// rules areas out.
void PickShapes(MapViewRecord* map, tiles::TileRecord tile, const tiles::TileHeader& h, const view::TileTransform& t,
                const draw::TileWindow& w, const devRect& rect, UInt16 sourceIndex, bool* found) {
  // Each edge is halved before adding so that the sum cannot overflow. Two odd edges lose one
  // unit: 3 and 5 give 1 + 2 = 3, not 4.
  const devPoint middle{(rect.left >> 1) + (rect.right >> 1), (rect.top >> 1) + (rect.bottom >> 1)};
  // The index is signed and wider than the count, so it can reach -1 to end the loop; a tile with
  // no shapes starts there.
  for (Int32 i = Int32{h.shapes} - 1; i >= 0; --i) {
    const tiles::Feature f = tiles::TileGetFeature(tile, static_cast<UInt16>(i));
    if (!f) continue;
    const UInt8 kind = f.kind();
    const bool line = kind == tiles::kKindLine || kind == tiles::kKindLineRuns;
    if (!line && kind != tiles::kKindArea) continue;
    if (!line && *found) continue;
    if (!draw::FeatureInWindow(tile, f, w) || !draw::FeatureIsShown(map->queryFlags, tile, f, map->mag)) continue;
    tiles::ShapeHeader sh;
    std::vector<devPoint> pts;
    if (!tiles::ShapeReadHeader(f, &sh) || !DevicePoints(f, t, &pts)) continue;
    if (!line) {
      if (!PointInPolygon(middle, pts.data(), static_cast<Int16>(pts.size()))) continue;
    } else {
      UInt8 inside = 0;
      if (!PolylineHitsRect(pts.data(), static_cast<UInt16>(pts.size()), HitRectOf(rect), &inside) && !inside) {
        continue;
      }
    }
    Primitive p;
    p.word0 = kPickWord0;
    p.offset = OffsetIn(tile, f);
    p.kind = kPrimShape;
    p.count = static_cast<UInt16>(pts.size());
    p.classCode = sh.classCode;
    auto* r = new (std::nothrow) PrimShapeRecord;
    p.points = OwnedPoints(pts);
    if (!r || !p.points) {
      delete r;
      std::free(p.points);
      continue;
    }
    p.record = r;
    // Marks the points as the primitive's own. Without it SharesPoints would hold, the list's copy
    // would borrow this array and DestroyPrimitive would never free it.
    r->ownsPoints = 1;
    // The name: the feature's label at bytes 4-5, else its line name.
    tiles::Feature nameFeature = tiles::TilePointer(tile, sh.label);
    if (!nameFeature || !tiles::FeatureIsLabel(nameFeature)) nameFeature = tiles::LineGetName(tile, f);
    if (!line) {
      // Areas get no group or source in their id; this one value serves for all of them.
      p.id = 0xFFFFFFFF;
      r->style = 1;
      const UInt8* text = nullptr;
      UInt8 len = 0;
      // An area takes only the first part of the name, while a line below takes all the parts
      // joined.
      if (nameFeature && tiles::LabelGetNamePart(tiles::LabelGetNames(nameFeature), 0, &text, &len) && len > 0) {
        r->name = OwnedText(reinterpret_cast<const char*>(text), len);
        r->hasName = r->name ? 1 : 0;
      }
    } else {
      p.id = tiles::TileGroupOfOffset(tile, static_cast<UInt16>(p.offset), false) | (UInt32{sourceIndex} << 16);
      if (sh.classCode >= 0x110E0400 && sh.classCode <= 0x110E07FF) r->flags |= 0x40;
      tiles::LineGetAddressRange(f, tiles::kAllRanges, r->range);
      if (nameFeature) {
        char name[256];
        const std::size_t n = JoinedName(nameFeature, name);
        r->name = OwnedText(name, n);
        r->hasName = r->name ? 1 : 0;
      }
    }
    InsertBuilt(map, &p);
    *found = true;
  }
}

// The geographic box of a device rectangle: its four corners deprojected.
geoRect GeoBoxOf(MapViewRecord* map, const devRect& rect, geoRect box) {
  // The box passed in is only a starting value that the corners widen. All four are used, since
  // two opposite corners do not bound a turned rectangle.
  const devPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                               {rect.left, rect.bottom}};
  for (const devPoint& c : corners) {
    geoPoint g{0, 0};
    mapDeprojPt(map, &g, c);
    box.xmin = std::min(box.xmin, g.x);
    box.ymin = std::min(box.ymin, g.y);
    box.xmax = std::max(box.xmax, g.x);
    box.ymax = std::max(box.ymax, g.y);
  }
  return box;
}

}  // namespace

// Returns a table the caller must free, holding the list positions of the items hit, with
// kFreeSlot in the rest. At most 8 are recorded, however many slots are asked for.
UInt32* PickAddedData(display::ListNode* list, const devRect& device, const geoRect& geo, UInt16 slots) {
  UInt32* table = static_cast<UInt32*>(std::malloc(sizeof(UInt32) * (slots ? slots : 1)));
  if (!table) return nullptr;
  std::memset(table, 0xFF, sizeof(UInt32) * slots);
  UInt16 found = 0, i = 0;
  // The position advances for skipped items too, because PrimitiveListGet counts every node. Hits
  // at nodes 0 and 2 around an untagged node 1 are stored as 0 and 2.
  for (display::ListNode* n = list; n && found < 8 && found < slots; n = n->next, ++i) {
    const auto* item = reinterpret_cast<const PrimItem*>(n->value);
    if (!item || !item->tag) continue;
    UInt8 inside = 0;
    const bool hit = item->prim.kind == kPrimShape
                         ? PolylineHitsRect(item->prim.points, item->prim.count, HitRectOf(geo), false, &inside)
                         : PolylineHitsRect(item->prim.points, item->prim.count, HitRectOf(device), true, &inside);
    if (hit || inside) table[found++] = i;
  }
  // Null also stands for a failed allocation, so mapCreatePick then tries to make an empty table
  // of its own.
  if (found == 0) {
    std::free(table);
    return nullptr;
  }
  return table;
}

bool PickTiles(MapViewRecord* map, const devRect& rect) {
  // The starting box is inside out, with its minimums at the east and south limits and its
  // maximums at the west and north ones, so the corners replace them. For the south limit, (256 +
  // 90) * 8388608 is 0xAD000000.
  const geoRect box = GeoBoxOf(map, rect, geoRect{0xD9FFFFFF, 0xAD000000, 0x26000000, 0x53000000});
  bool found = false;
  const UInt16 n = view::TileCacheCount(map);
  for (UInt16 i = 0; i < n; ++i) {
    tiles::TileRecord tile;
    DataSourceDBRef source{};
    geoRect tileBox{};
    if (!view::CachedTile(map, i, &tile, &source, &tileBox)) continue;
    const Int32 index = view::LoadedSourceIndex(map, source);
    // 65535 marks a tile whose source has no index in the view; it ends up in the upper half of
    // the pick ids.
    const UInt16 sourceIndex = index < 0 ? 65535 : static_cast<UInt16>(index);
    tiles::TileHeader h;
    if (!tiles::TileReadHeader(tile, &h) || !view::RectsIntersect(h.box, box)) continue;
    view::TileTransform t;
    draw::TileMakeTransform(map, &t, tile);
    const draw::TileWindow w = draw::TileWindowFor(box, h.box);
    // Labels come first because a label found here keeps PickShapes from adding an area.
    PickLabels(map, tile, h, t, rect, sourceIndex, &found);
    PickShapes(map, tile, h, t, w, rect, sourceIndex, &found);
  }
  // The list is checked rather than the flag, which is set even when an insertion ran out of
  // memory. The list is not emptied here, so the caller must do that first.
  return map->picks != nullptr;
}

// The info is filled before the copy is tried. If the copy fails, the result is still errNone and
// out is zeroed, so a caller that needs the points must check them.
Err PickGetPrimitive(display::ListNode* list, UInt16 index, mapPickInfo* info, Primitive* out) {
  const PrimItem* item = PrimitiveListGet(list, index);
  if (!item) return mapErrNothingPicked;
  info->id = item->prim.id;
  info->word0 = item->prim.word0;
  info->index = index;
  if (out && !PrimitiveCopy(item->prim, out)) *out = Primitive{};
  return errNone;
}

geoRect PickGeoBox(MapViewRecord* map, const devRect& rect) {
  return GeoBoxOf(map, rect, geoRect{0xFFFFFFFF, 0xFFFFFFFF, 0, 0});
}

}  // namespace maplib::pick

using namespace maplib;

// Builds a table of eight slots: added items first, then tile picks in whatever slots remain. The
// caller gives it back through mapDestroyPick, which frees the picks as well.
MAP_API Err mapCreatePick(MapHandle map, devRect rect, UInt32** table) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!table) return mapErrBadArgument;
  *table = nullptr;
  // The next mapPick starts again at slot 0.
  map->pickCursor = 0;
  const geoRect geo = pick::PickGeoBox(map, rect);
  UInt32* slots = pick::PickAddedData(map->addedData, rect, geo, 8);
  const bool addedHit = slots != nullptr;
  if (!slots) {
    slots = static_cast<UInt32*>(std::malloc(sizeof(UInt32) * 8));
    if (!slots) return mapErrNothingPicked;
    std::memset(slots, 0xFF, sizeof(UInt32) * 8);
  }
  UInt16 firstFree = 0;
  while (firstFree < 8 && slots[firstFree] != pick::kFreeSlot) ++firstFree;
  bool tilesHit = false;
  // When added items fill all eight slots, the tiles are not searched and the view's earlier pick
  // list stays in place.
  if (firstFree < 8) {
    pick::PrimitiveListFree(&map->picks);
    tilesHit = pick::PickTiles(map, rect);
    const UInt16 items = display::ListCount(map->picks);
    // The top bit tells a position in the pick list from one in the added data. With two added
    // hits, tile items 0 and 1 go into slots 2 and 3 as 0x80000000 and 0x80000001.
    for (UInt16 j = 0; firstFree < 8 && j < items; ++j) slots[firstFree++] = 0x80000000u | j;
  }
  if (!addedHit && !tilesHit) {
    std::free(slots);
    return mapErrNothingPicked;
  }
  *table = slots;
  return errNone;
}

// Each call delivers the next slot, until a free slot or the end of the table gives
// mapErrBadArgument. Slots hold list positions, not items, so adding data between mapCreatePick
// and here can make a slot name a different item.
MAP_API Err mapPick(MapHandle map, UInt32* table, mapPickInfo* info, Primitive* out) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!table || !info || map->pickCursor < 0 || map->pickCursor > 7) return mapErrBadArgument;
  const UInt32 entry = table[map->pickCursor];
  if (entry == pick::kFreeSlot) return mapErrBadArgument;
  const bool added = (entry & 0x80000000u) == 0;
  display::ListNode* list = added ? map->addedData : map->picks;
  const UInt16 index = static_cast<UInt16>(added ? entry : entry & 0x7FFFFFFFu);
  const Err err = pick::PickGetPrimitive(list, index, info, out);
  // The cursor moves on even when the item is gone, so one missing item does not block those after
  // it.
  ++map->pickCursor;
  if (err != 0) return err;
  // Added shapes already hold geographic points; everything else holds device points and is
  // converted in place. That never touches the lists: only shapes can borrow their points, and the
  // shapes from tiles own theirs, so out has a separate array.
  if (out && out->points && !(added && out->kind == kPrimShape)) {
    for (UInt16 i = 0; i < out->count; ++i) {
      geoPoint g{0, 0};
      mapDeprojPt(map, &g, devPoint{PrimDevX(out->points[i]), PrimDevY(out->points[i])});
      out->points[i] = g;
    }
  }
  return errNone;
}

MAP_API Err mapDestroyPick(MapHandle map, UInt32* table) {
  MAP_LOCK();
  if (!table) return mapErrBadArgument;
  std::free(table);
  // The map may be null, in which case only the table is freed.
  if (map) pick::PrimitiveListFree(&map->picks);
  return errNone;
}
