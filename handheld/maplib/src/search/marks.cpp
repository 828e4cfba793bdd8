// The caller's marks kept in a view, and dataQuery, which refreshes the
// view's tiles and adds the marks to what is drawn.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/lock.h"
#include "display/display.h"
#include "draw/cache_access.h"
#include "map/primitive.h"
#include "pick/pick.h"
#include "proj/projection.h"
#include "search/search.h"
#include "view/view.h"

namespace maplib::search {
namespace {

constexpr UInt8 kPureBlue = 95;
constexpr UInt32 kPointMarkClass = 0x40000721;

// The library-wide mark cursor.
UInt16 g_markCursor = 0;

// Appends a copy of the primitive to the view's mark list.
bool AppendMark(MapViewRecord* map, const Primitive& p) {
  // The list gets its own heap item holding a copy, so callers may pass a primitive built on their
  // stack. Each failure below undoes the steps before it, and the list is touched only once
  // nothing more can fail.
  auto* item = new (std::nothrow) pick::PrimItem;
  if (!item) return false;
  item->tag = 1;
  if (!pick::PrimitiveCopy(p, &item->prim)) {
    delete item;
    return false;
  }
  display::ListNode* node = display::ListNodeNew();
  if (!node) {
    pick::DestroyPrimitive(&item->prim);
    delete item;
    return false;
  }
  node->value = reinterpret_cast<std::uintptr_t>(item);
  // Walks by the address of each link, so an empty list needs no case of its own. Adding at the
  // tail keeps the marks in the order they were added, which is the order dataQuery draws from.
  display::ListNode** at = &map->marks;
  while (*at) at = &(*at)->next;
  *at = node;
  map->dirty = 1;
  return true;
}

// Removes every mark whose word0 equals the id, points and lines alike, and returns how many went.
UInt16 DeleteMarks(MapViewRecord* map, UInt32 id) {
  UInt16 removed = 0;
  display::ListNode** at = &map->marks;
  while (*at) {
    auto* item = reinterpret_cast<pick::PrimItem*>((*at)->value);
    if (item && item->prim.word0 == id) {
      // After the unlinking, `at` stays where it is because its link already names the next node.
      // With ids 5, 5, 7 and id 5 to delete, both fives go in turn and the head link ends at 7.
      display::ListNode* gone = *at;
      *at = gone->next;
      pick::DestroyPrimitive(&item->prim);
      delete item;
      // Cut off from its successor first, so that ListFree is handed a list of one node and not
      // the marks still in use.
      gone->next = nullptr;
      display::ListFree(gone);
      ++removed;
    } else {
      at = &(*at)->next;
    }
  }
  if (removed) map->dirty = 1;
  return removed;
}

}  // namespace
}  // namespace maplib::search

using namespace maplib;

// Marks with the same id are not removed first, so several point marks can share one id;
// dataDeleteMark then removes them together.
MAP_API Boolean dataAddMark(MapHandle map, geoPoint at, const WChar* name, UInt32 id, StockSymbolIndex symbol) {
  MAP_LOCK();
  if (!map) return 0;
  std::string text;
  try {
    text = search::Narrow(name);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  PrimPointRecord record;
  const UInt16 a = 1800;
  record.style[1] = 6;
  std::memcpy(record.style + 4, &a, 2);
  // The length field has 16 bits: a text of 70000 bytes is recorded as 65535 instead of wrapping
  // to 4464.
  record.textLength = static_cast<UInt16>(text.size() > 0xFFFF ? 0xFFFF : text.size());
  record.symbol = symbol;
  record.text = text.data();
  PrimPoint point = at;
  Primitive p;
  p.word0 = id;
  p.id = 0xFFFFFFFF;
  p.kind = kPrimPoint;
  p.sortKey = 255;
  p.count = 1;
  p.points = &point;
  p.classCode = search::kPointMarkClass;
  p.colour1 = search::kPureBlue;
  p.colour2 = display::Colors().foreground;
  p.record = &record;
  // The primitive refers to the local point, record and text, which end with this call; only the
  // copy made by AppendMark outlives it.
  return search::AppendMark(map, p) ? 1 : 0;
}

MAP_API Boolean dataAddLineMark(MapHandle map, geoPoint* points, Int16 count, UInt32 id, UInt8 style) {
  MAP_LOCK();
  if (!map || count < 0 || (count > 0 && !points)) return 0;
  // A line mark replaces whatever carries its id, point marks included. The removal comes first,
  // so when the append fails the id is left without a mark.
  search::DeleteMarks(map, id);
  PrimShapeRecord record;
  record.flags = 0x100;
  record.style = style;
  record.ownsPoints = 0;
  Primitive p;
  p.word0 = id;
  p.id = 0xFFFFFFFF;
  p.kind = kPrimShape;
  p.sortKey = 245;
  // The check at the top has ruled out negative counts, so the cast keeps the value.
  p.count = static_cast<UInt16>(count);
  p.points = points;
  p.colour1 = display::Colors().markLine1;
  p.colour2 = display::Colors().markLine2;
  p.record = &record;
  return search::AppendMark(map, p) ? 1 : 0;
}

MAP_API UInt16 dataDeleteMark(MapHandle map, UInt32 id) {
  MAP_LOCK();
  return map ? search::DeleteMarks(map, id) : 0;
}

MAP_API const Primitive* dataGetFirstMark(MapHandle map) {
  MAP_LOCK();
  search::g_markCursor = 0;
  const pick::PrimItem* item = map ? pick::PrimitiveListGet(map->marks, 0) : nullptr;
  return item ? &item->prim : nullptr;
}

MAP_API const Primitive* dataGetNextMark(MapHandle map) {
  MAP_LOCK();
  const pick::PrimItem* item = map ? pick::PrimitiveListGet(map->marks, search::g_markCursor) : nullptr;
  if (!item) return nullptr;
  ++search::g_markCursor;
  return &item->prim;
}

MAP_API Err dataQuery(MapHandle map, HDC, const devRect* rect, UInt16* total, Int16 flags, UInt16* lines,
                      UInt16* points) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  map->dirty = 1;
  map->queryFlags = static_cast<UInt16>(flags);
  if (rect) {
    // The new area and projection must be in place before the tiles are refreshed and before the
    // point marks below are projected and tested against the view's bounds.
    map->area = *rect;
    proj::ProjectionSetDeviceCenter(map->projection, view::RectMiddle(*rect));
    proj::ProjectionRecompute(map->projection);
  }
  view::MapRefreshTiles(map);
  const Err result = errNone;
  UInt16 lineCount = 0, pointCount = 0;
  if (map->marks && (flags & 0x4)) {
    geoRect bounds{};
    view::MapGetViewBounds(map, &bounds);
    for (display::ListNode* n = map->marks; n; n = n->next) {
      const auto* item = reinterpret_cast<const pick::PrimItem*>(n->value);
      if (!item) continue;
      const Primitive& m = item->prim;
      if (m.kind == kPrimShape) {
        // A line goes in with its points as kept, without the bounds test or projection that point
        // marks get.
        if (pick::MapAddPrimitive(map, m) != 0) return mapErrNoView;
        ++lineCount;
      } else if (m.kind == kPrimPoint && m.count >= 1 && m.points) {
        const geoPoint g = m.points[0];
        // The edges count as inside; a point beyond them is neither added nor counted in *points.
        if (g.x < bounds.xmin || g.x > bounds.xmax || g.y < bounds.ymin || g.y > bounds.ymax) continue;
        devPoint d{0, 0};
        proj::ProjectPoint(map->projection, &d, g);
        Primitive copy;
        // The device position is written into a copy. Overwriting the kept mark would lose its
        // geographic position, and the next query would project device coordinates.
        if (!pick::PrimitiveCopy(m, &copy)) return mapErrNoView;
        copy.points[0] = PrimFromDev(d.x, d.y);
        const Err added = pick::MapAddPrimitive(map, copy);
        // Destroyed before the result is looked at, so the copy is released on the error return
        // too.
        pick::DestroyPrimitive(&copy);
        if (added != 0) return mapErrNoView;
        ++pointCount;
      }
    }
  }
  // Reached only on success: the error returns above leave all three outputs unwritten. Each may
  // be null.
  if (total) *total = map->itemCounter;
  if (lines) *lines = lineCount;
  if (points) *points = pointCount;
  return result;
}
