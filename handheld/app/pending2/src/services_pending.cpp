// Least forms of the GPS, route, waypoint and tracking services: nothing is
// tracked, no GPS link exists and no file of theirs can be read, unless a
// test has put a double behind the call.
#include <cstdlib>
#include <string>

#include "qarnhh/gpslog.h"
#include "qarnhh/pending2.h"
#include "qarnhh/services.h"
#include "routes/routedb.h"

using qarnhh::pending::TestDoubles;

namespace {
void Note(const char16_t* name, const char16_t* argument) {
  std::u16string line(name);
  line += u"(";
  if (argument) line += argument;
  line += u")";
  TestDoubles().calls.push_back(line);
}
}  // namespace

std::int32_t RouteDbGetShapePoint(const char16_t* path, std::int32_t index, geoPoint* out) {
  auto& d = TestDoubles();
  if (d.routeShapePoint) return d.routeShapePoint(path, index, out) ? 1 : 0;
  // Without a double the route database itself answers.
  if (!path || index < 0 || index > 0xFFFF) return 0;
  return ::RouteDbGetShapePoint(path, static_cast<UInt16>(index), out) ? 1 : 0;
}

// The GPS logs go to the one track reader unless a test double stands
// behind them.
std::int32_t GpsLogEnsureLoaded(const char16_t* path) {
  Note(u"GpsLogEnsureLoaded", path);
  if (TestDoubles().logPoint) return 1;
  return qarnhh::GpsLogEnsureLoaded(path);
}

std::int32_t GpsLogPointAt(const char16_t* path, std::int32_t index, geoPoint* out) {
  auto& d = TestDoubles();
  if (d.logPoint) return d.logPoint(path, index, out) ? 1 : 0;
  std::int32_t count = 0;
  const geoPoint* points = qarnhh::GpsLogPoints(path, &count);
  if (!points || index < 0 || index >= count) return 0;
  if (out) *out = points[index];
  return 1;
}

std::int32_t RouteStateRelease() {
  Note(u"RouteStateRelease", nullptr);
  return 0;
}
