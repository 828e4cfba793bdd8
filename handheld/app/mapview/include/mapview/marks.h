// Marks of the map view that other parts of the program add and remove by
// id: the route line, the GPS track line and the waypoints.
#pragma once

#include <cstdint>

#include "map/geo.h"

inline constexpr std::uint32_t kRouteLineMark = 0x1000001;
inline constexpr std::uint32_t kTrackLineMark = 0x1000002;

// Each deletes the marks of its id from the view's map; nothing without a
// map.
void MapDeleteRouteLine();
void MapDeleteTrackLine();
void MapDeleteMarkById(std::uint32_t id);

// Adds a waypoint mark (stock symbol 1) with the name and id, and redraws
// when `redraw` is non-zero. 1, or 0 without a view or when the map
// refused the mark.
std::int32_t MapAddWaypointMark(geoPoint at, const char16_t* name, std::uint32_t id, std::int32_t redraw);
