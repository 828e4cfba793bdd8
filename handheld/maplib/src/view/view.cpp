// The exported map view calls: life of a view, centre, magnification,
// rotation, conversions, dirty flag, label font and rectangles.
#include "view/view.h"

#include <cmath>
#include <new>

#include "cache/tile_cache.h"
#include "core/lock.h"
#include "draw/draw.h"
#include "map/mem.h"
#include "pick/pick.h"
#include "search/search.h"
#include "sources/sources.h"

using maplib::display::RectangleTypeFrom;

namespace maplib::view {
namespace {

// The view created last, read by mapGetRect and mapGetDrawRect; forgotten
// when that view is destroyed.
MapViewRecord* g_lastCreated = nullptr;

// Used with sizeof, so the terminating NUL is stored too: 4 bytes, a name list that already holds
// its one leading entry.
constexpr char kAll[] = "all";

// Frees whatever a view holds; every pointer may be null.
void FreeView(MapViewRecord* map) {
  display::ListFree(map->addedData);
  display::ListFree(map->marks);
  display::ListFree(map->picks);
  proj::ProjectionDestroy(map->projection);
  proj::RotationDestroy(map->rotation);
  gfxDestroyGC(map->gc);
  // Takes the view, not the cache pointer, so it has to run before the record is deleted. The
  // source list is not released here: mapDestroy frees that handle itself, and mapCreate gets here
  // only while it is still 0.
  TileCacheDestroy(map);
  delete map;
}

}  // namespace

// The sum is taken in 64 bits, so two large edges of the same sign cannot overflow. An area of {0,
// 0, 240, 320} gives (120, 160), and edges -3 and 0 give -1.
devPoint RectMiddle(const devRect& r) {
  return devPoint{static_cast<Int32>((std::int64_t{r.left} + r.right) / 2),
                  static_cast<Int32>((std::int64_t{r.top} + r.bottom) / 2)};
}

}  // namespace maplib::view

using namespace maplib::view;
namespace proj = maplib::proj;

MAP_API Err mapCreate(MapHandle* out, devRect area) {
  MAP_LOCK();
  if (!out) return mapErrBadArgument;
  *out = nullptr;
  auto* map = new (std::nothrow) MapViewRecord;
  if (!map) return mapErrNoViewMemory;
  map->area = area;
  map->projection = proj::ProjectionCreate();
  map->rotation = proj::RotationCreate();
  map->tileCache = TileCacheCreate();
  map->gc = gfxCreateGC();
  // Each list starts with just "all", matching the counts of 1 that a new record begins with.
  const bool names = map->stateNames.SetData(kAll, sizeof kAll) && map->townNames.SetData(kAll, sizeof kAll) &&
                     map->zipNames.SetData(kAll, sizeof kAll);
  // All parts are tried before this one check, so a failure may leave some made and others null;
  // FreeView copes with that mix.
  if (!map->projection || !map->rotation || !map->tileCache || !map->gc || !names) {
    FreeView(map);
    return mapErrNoViewMemory;
  }
  proj::ProjectionRecompute(map->projection);
  proj::ProjectionSetDeviceCenter(map->projection, RectMiddle(area));
  // 16 entries of 12 bytes, 192 bytes in all.
  map->sourceList = MemHandleNew(kInitialSourceCapacity * kSourceRefSize);
  if (map->sourceList == 0) {
    FreeView(map);
    return mapErrBadData;
  }
  map->sourceCapacity = kInitialSourceCapacity;
  // Set only once nothing more can fail, so a failed creation leaves the earlier view as the one
  // mapGetRect reports.
  g_lastCreated = map;
  *out = map;
  return errNone;
}

MAP_API Err mapDestroy(MapHandle map) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (map == g_lastCreated) g_lastCreated = nullptr;
  maplib::search::ReleaseNamePoolCaches();
  // Sources are unloaded while the tile cache, the source list and the record still exist; the
  // steps below take those away.
  UnloadAllSources(map);
  maplib::pick::PrimitiveListFree(&map->addedData);
  maplib::pick::PrimitiveListFree(&map->marks);
  maplib::pick::PrimitiveListFree(&map->picks);
  // Kept in a local because FreeView deletes the record. The view is gone whatever this code says,
  // so the handle must not be used again even after an error.
  const Err result = MemHandleFree(map->sourceList);
  FreeView(map);
  return result;
}

MAP_API Err mapDraw(MapHandle map, HDC dc, UInt16 first, UInt16 count) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!dc) return mapErrBadArgument;
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // GDI leaves out the right and bottom edges, so an area of 0 to 240 paints columns 0 to 239.
  Rectangle(dc, map->area.left, map->area.top, map->area.right, map->area.bottom);
  if (oldBrush) SelectObject(dc, oldBrush);
  UInt8 abort = 0;
  return maplib::draw::MapDrawWithDC(map, dc, first, count, &abort);
}

MAP_API void mapSetCallback(MapHandle map, MapAbortCallback callback) {
  MAP_LOCK();
  if (map) map->abortCallback = callback;
}

MAP_API void mapUpdateDisplayArea(MapHandle map, devRect area) {
  MAP_LOCK();
  if (!map) return;
  map->area = area;
  // The device centre is also the pivot for turned points, so it has to follow the area.
  proj::ProjectionSetDeviceCenter(map->projection, RectMiddle(area));
}

MAP_API Err mapSetRotation(MapHandle map, Int16 heading, Int16 tilt, Int16 third, const eyePoint* eye) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  const Err result = proj::RotationSet(map->rotation, heading, tilt, third, eye);
  // Lets the conversions skip the turn altogether when the angles amount to none.
  map->rotated = proj::RotationIsIdentity(heading, tilt, third) ? 0 : 1;
  map->dirty = 1;
  return result;
}

MAP_API Err mapProjPt(MapHandle map, devPoint* out, geoPoint pt) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  proj::ProjectPoint(map->projection, out, pt);
  if (map->rotated) {
    devPoint center;
    proj::ProjectionGetDeviceCenter(map->projection, &center);
    // The turn works on device points about the device centre, so it comes after projecting.
    RotatePoints(out, 1, map->rotation->headingSin, map->rotation->headingCos, &center, 0);
  }
  return errNone;
}

MAP_API Err mapDeprojPt(MapHandle map, geoPoint* out, devPoint pt) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  if (map->rotated) {
    devPoint center;
    proj::ProjectionGetDeviceCenter(map->projection, &center);
    // Undoes mapProjPt in reverse order: the last argument 1 turns the point back first, then it
    // is deprojected. The point is a by-value copy, so the caller's stays as it was.
    RotatePoints(&pt, 1, map->rotation->headingSin, map->rotation->headingCos, &center, 1);
  }
  proj::DeprojectPoint(map->projection, out, pt);
  return errNone;
}

MAP_API Err mapSetMag(MapHandle map, Int8 mag) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  // Checked before anything is stored, so a refused value leaves the view and its dirty flag
  // alone.
  if (mag < 2 || mag > 14) return mapErrBadArgument;
  map->mag = mag;
  map->dirty = 1;
  proj::ProjectionSetMag(map->projection, mag);
  // Has to follow the setter, so that the recomputation works from the new magnification.
  proj::ProjectionRecompute(map->projection);
  return errNone;
}

MAP_API Err mapGetMag(MapHandle map, Int8* out) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  *out = map->mag;
  return errNone;
}

MAP_API Err mapSetCenter(MapHandle map, geoPoint center) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  // The centre is held twice, here and in the projection; mapGetCenter answers from the
  // projection, so both must be set together.
  map->center = center;
  map->dirty = 1;
  proj::ProjectionSetCenter(map->projection, center);
  proj::ProjectionRecompute(map->projection);
  return errNone;
}

MAP_API Err mapGetCenter(MapHandle map, geoPoint* out) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  proj::ProjectionGetCenter(map->projection, out);
  return errNone;
}

MAP_API Err mapGetPixelsPerMile(MapHandle map, double* out) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  *out = std::ldexp(0.014469626373626374, map->mag);
  return errNone;
}

MAP_API Err mapGetZoom(MapHandle, double* out) {
  MAP_LOCK();
  // The output is filled in even though the call reports an error, so a caller that ignores the
  // code still reads a usable factor.
  if (out) *out = 1.0;
  return mapErrViewNotSupported;
}

MAP_API Err mapSetZoom(MapHandle, double) {
  MAP_LOCK();
  return mapErrViewNotSupported;
}

MAP_API Err mapGetDirty(MapHandle map, UInt8* out) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!out) return mapErrBadArgument;
  *out = map->dirty;
  return errNone;
}

MAP_API Err mapSetDirty(MapHandle map, UInt8 dirty) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  map->dirty = dirty;
  return errNone;
}

MAP_API MapFont mapSetFont(MapFont font) {
  MAP_LOCK();
  const auto previous = static_cast<MapFont>(maplib::display::FontSettingGet());
  // The setting belongs to no single view. Any other value changes nothing, and the call still
  // returns the current font.
  if (font == mapFontSmall || font == mapFontLarge) maplib::display::FontSettingSet(font);
  return previous;
}

MAP_API MapFont mapGetFont() {
  MAP_LOCK();
  return static_cast<MapFont>(maplib::display::FontSettingGet());
}

MAP_API void mapGetRect(RectangleType* out) {
  MAP_LOCK();
  // After the last created view is destroyed this gives zeros, even if older views live on, until
  // another is created.
  if (!out) return;
  *out = g_lastCreated ? RectangleTypeFrom(g_lastCreated->area) : RectangleType{0, 0, 0, 0};
}

MAP_API void mapGetDrawRect(RectangleType* out) {
  MAP_LOCK();
  if (!out) return;
  if (!g_lastCreated) {
    *out = RectangleType{0, 0, 0, 0};
    return;
  }
  const RectangleType area = RectangleTypeFrom(g_lastCreated->area);
  RectangleType screen;
  maplib::display::DisplayExtent(&screen);
  // Cuts the view's area to the screen, so parts lying off the display are not reported.
  maplib::display::RectIntersection(&area, &screen, out);
}
