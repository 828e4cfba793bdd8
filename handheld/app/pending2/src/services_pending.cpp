// Least forms of the GPS, route, waypoint and tracking services: nothing is
// tracked, no GPS link exists and no file of theirs can be read, unless a
// test has put a double behind the call.
#include <string>

#include "qarnhh/pending2.h"
#include "qarnhh/services.h"

using qarnhh::pending::TestDoubles;

GpsState* g_gpsState = nullptr;

namespace {
void Note(const char16_t* name, const char16_t* argument) {
  std::u16string line(name);
  line += u"(";
  if (argument) line += argument;
  line += u")";
  TestDoubles().calls.push_back(line);
}
}  // namespace

const char16_t* WaypointFileGetName(const char16_t* path) {
  auto& d = TestDoubles();
  return d.waypointName ? d.waypointName(path) : nullptr;
}

std::int32_t WaypointFileGetPosition(const char16_t* path, geoPoint* out) {
  auto& d = TestDoubles();
  return d.waypointPosition && d.waypointPosition(path, out) ? 1 : 0;
}

std::int32_t WaypointFileGetId(const char16_t* path, std::uint32_t* id) {
  auto& d = TestDoubles();
  if (id) *id = 0;
  return d.waypointId && d.waypointId(path, id) ? 1 : 0;
}

std::int32_t RouteDbGetShapePoint(const char16_t* path, std::int32_t index, geoPoint* out) {
  auto& d = TestDoubles();
  return d.routeShapePoint && d.routeShapePoint(path, index, out) ? 1 : 0;
}

void RouteShowFromPackage(const char16_t* path) { Note(u"RouteShowFromPackage", path); }
void TrackShowFromFile(const char16_t* path) { Note(u"TrackShowFromFile", path); }

std::int32_t GpsLogEnsureLoaded(const char16_t* path) {
  Note(u"GpsLogEnsureLoaded", path);
  return TestDoubles().logPoint ? 1 : 0;
}

std::int32_t GpsLogPointAt(const char16_t* path, std::int32_t index, geoPoint* out) {
  auto& d = TestDoubles();
  return d.logPoint && d.logPoint(path, index, out) ? 1 : 0;
}

std::int32_t RouteStateRelease() {
  Note(u"RouteStateRelease", nullptr);
  return 0;
}

std::int32_t MapZoomLevelScale(std::int32_t, std::int32_t*, double*) { return 0; }

std::int32_t TrackingGetState() { return 0; }
std::int32_t TrackingIsToLocation() { return 0; }
