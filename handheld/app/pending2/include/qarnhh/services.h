// Services of the GPS, route and navigation side of QarnHH that the shell,
// the map view and the catalogues call. Until those libraries land, every
// call here is in its least form (qarnhh_pending2): no GPS state, tracking
// off, and readers of waypoint files, GPS logs and route databases that
// report "cannot read". Tests put doubles behind them (pending2.h).
#pragma once

#include <cstdint>

#include "map/geo.h"

// The current GPS state; the pointer is empty while no GPS link exists.
struct GpsState {
  std::int32_t heading;  // degrees
  double latitude;
  double longitude;
  std::int32_t speed;      // mph
  std::int32_t fixStatus;  // 0 no GPS, 1 acquiring, 2 2D, 3 3D
};
extern GpsState* g_gpsState;

// The waypoint file's name, at most 31 characters, in a buffer that the
// next call overwrites; null when the file cannot be read.
const char16_t* WaypointFileGetName(const char16_t* path);
// 1 with the file's position, 0 when it cannot be read.
std::int32_t WaypointFileGetPosition(const char16_t* path, geoPoint* out);
// 1 with the file's waypoint id (also the id of its map mark), 0 with id 0
// when it cannot be read.
std::int32_t WaypointFileGetId(const char16_t* path, std::uint32_t* id);

// 1 with shape point `index` of the route database file, 0 when the file or
// its route image cannot be read or the index is past its points.
std::int32_t RouteDbGetShapePoint(const char16_t* path, std::int32_t index, geoPoint* out);
// Shows the route file's shape as the route line mark (0x1000001).
void RouteShowFromPackage(const char16_t* path);
// Shows a GPS log as the track line mark (0x1000002).
void TrackShowFromFile(const char16_t* path);

// Loads the GPS log into the process-wide log reader unless it is loaded.
// 1 when it is loaded afterwards.
std::int32_t GpsLogEnsureLoaded(const char16_t* path);
// 1 with record `index` of the log as a geoPoint, else 0.
std::int32_t GpsLogPointAt(const char16_t* path, std::int32_t index, geoPoint* out);

// Destroys the process-wide route state, when one exists; returns 0.
std::int32_t RouteStateRelease();

// For levels 2 to 14: the scale denominator and zoom factor of the level,
// and 1; otherwise 0 with the outputs untouched.
std::int32_t MapZoomLevelScale(std::int32_t level, std::int32_t* denominator, double* factor);

// Tracking state: against a route file, and to a location.
std::int32_t TrackingGetState();
std::int32_t TrackingIsToLocation();
