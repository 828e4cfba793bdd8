/*
 * Adds waypoint marks to the current map and deletes marks by id, the route and track lines by
 * their fixed ids; without a map nothing changes.
 */
#include "mapview/marks.h"

#include "map/primitive.h"
#include "mapview/mapview.h"

void MapDeleteMarkById(std::uint32_t id) {
  if (MapHandle map = MapGetHandle()) dataDeleteMark(map, id);
}

void MapDeleteRouteLine() { MapDeleteMarkById(kRouteLineMark); }
void MapDeleteTrackLine() { MapDeleteMarkById(kTrackLineMark); }

std::int32_t MapAddWaypointMark(geoPoint at, const char16_t* name, std::uint32_t id, std::int32_t redraw) {
  MapHandle map = MapGetHandle();
  if (!map || !dataAddMark(map, at, name, id, 1)) return 0;
  if (redraw) MapViewRedraw(MapViewGet());
  return 1;
}
