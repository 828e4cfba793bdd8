// Internals of primitives and picking: the primitive lists a view keeps,
// deep copies, and the geometric tests of a pick.
#pragma once

#include "display/display.h"
#include "map/geo.h"
#include "map/primitive.h"
#include "map/view.h"

struct MapViewRecord;

namespace maplib::pick {

inline constexpr UInt32 kFreeSlot = 0xFFFFFFFF;

// An item of a primitive list; the list owns the primitive.
struct PrimItem {
  UInt8 tag = 0;  // 1 for every item made here; 0 is never picked
  Primitive prim;
};

// Frees what the primitive owns and zeroes it; nothing for null.
void DestroyPrimitive(Primitive* p);
// Deep copy; false (destination zeroed) when memory is short.
bool PrimitiveCopy(const Primitive& source, Primitive* out);
// Inserts a copy in key order: before the first item with a smaller key
// (descending; equal keys keep their arrival order) or with a key not above
// p's (ascending; a new item goes before its equals). With a rectangle the
// primitive's points must meet it. False when they do not or memory is short.
bool PrimitiveListInsert(display::ListNode** list, const Primitive& p, UInt8 tag, const devRect* rect,
                         bool descending);
// Item `index` of the list; null past the end.
PrimItem* PrimitiveListGet(display::ListNode* list, UInt16 index);
// Destroys every item and empties the list.
void PrimitiveListFree(display::ListNode** list);
// Into the view's added data (tag 1, ascending); counts one more item.
Err MapAddPrimitive(MapViewRecord* map, const Primitive& p);

// A rectangle with inclusive edges, in whatever units the points are.
struct HitRect {
  double left, top, right, bottom;
};
HitRect HitRectOf(const devRect& r);
HitRect HitRectOf(const geoRect& r);

// Whether the polyline meets the rectangle; *inside is set when a vertex
// lies in it. Device points are read as i32, geographic ones as u32.
bool PolylineHitsRect(const PrimPoint* points, UInt16 count, const HitRect& rect, bool deviceUnits, UInt8* inside);
bool PolylineHitsRect(const devPoint* points, UInt16 count, const HitRect& rect, UInt8* inside);
// The winding test: one turn around the point is inside, two are outside.
bool PointInPolygon(devPoint point, const devPoint* points, Int16 count);

// The slots of the added items that meet the rectangles (devices points for
// areas and points, geographic for lines); null when none is hit.
UInt32* PickAddedData(display::ListNode* list, const devRect& device, const geoRect& geo, UInt16 slots);
// Fills the view's pick list from the cached tiles; true when it holds
// anything.
bool PickTiles(MapViewRecord* map, const devRect& rect);
// The geographic box of a device rectangle (its corners deprojected).
geoRect PickGeoBox(MapViewRecord* map, const devRect& rect);
// Copies item `index` out; 0x8204 when there is none.
Err PickGetPrimitive(display::ListNode* list, UInt16 index, mapPickInfo* info, Primitive* out);

}  // namespace maplib::pick
