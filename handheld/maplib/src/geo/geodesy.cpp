/*
 * Turns geoPoint units into radians and measures on the sphere: angles, distances, bearings and
 * the nearest point of a segment or polyline. That nearest point is found in a flat plane around
 * P, then its distance is measured again as a great circle, and polyline segments are compared by
 * that distance. The integer root at the end stands apart from the geometry.
 */
#include "geo/geodesy.h"

#include <cmath>

namespace maplib::geo {
namespace {

// A longitude difference brought into [-pi, pi]: first up when below -pi,
// then down when above pi.
double Wrap(double d) {
  // One turn is enough for two geoPoint longitudes: they differ by less than 512 degrees, and 512
  // - 360 is 152.
  if (d < -kPi) d += kTwoPi;
  if (d > kPi) d -= kTwoPi;
  return d;
}

}  // namespace

// y counts down from 256 degrees and x up from -256, so 2^31 is 0 in both and a larger y lies
// further south.
double GeoLatitude(std::uint32_t y) { return (256.0 - y * kUnit) * kDegToRad; }
double GeoLongitude(std::uint32_t x) { return (x * kUnit - 256.0) * kDegToRad; }

geoPoint GeoFromRadians(double latitude, double longitude) {
  // Through a signed 64-bit value so that results outside 0..2^32 wrap
  // instead of being undefined.
  const double y = std::floor((256.0 - latitude * kRadToDeg) * kUnitsPerDegree + 0.5);
  const double x = std::floor((longitude * kRadToDeg + 256.0) * kUnitsPerDegree + 0.5);
  return geoPoint{static_cast<std::uint32_t>(static_cast<std::int64_t>(x)),
                  static_cast<std::uint32_t>(static_cast<std::int64_t>(y))};
}

double GreatCircleAngle(double lat1, double lon1, double lat2, double lon2, std::int32_t unit) {
  const double sLat = std::sin((lat2 - lat1) * 0.5);
  const double sLon = std::sin((lon2 - lon1) * 0.5);
  double a = sLat * sLat + std::cos(lat1) * std::cos(lat2) * sLon * sLon;
  if (a > 1.0) a = 1.0;  // rounding must not take asin out of its domain
  const double angle = 2.0 * std::asin(std::sqrt(a));
  return unit == 1 ? angle * kRadToDeg : angle;
}

double GeoPointAngle(geoPoint a, geoPoint b, std::int32_t unit) {
  return GreatCircleAngle(GeoLatitude(a.y), GeoLongitude(a.x), GeoLatitude(b.y), GeoLongitude(b.x), unit);
}

double GeoDistanceKm(geoPoint a, geoPoint b) { return GeoPointAngle(a, b, 0) * kEarthRadiusKm; }

double GreatCircleBearing(double lat1, double lon1, double lat2, double lon2, std::int32_t unit) {
  const double d = lon2 - lon1;
  double bearing = std::atan2(std::sin(d) * std::cos(lat2),
                              std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(d));
  // atan2 gives -pi to pi; due west along the equator is -pi/2 and becomes 3 pi/2, or 270 degrees.
  if (bearing < 0) bearing += kTwoPi;
  return unit == 1 ? bearing * kRadToDeg : bearing;
}

double GeoBearing(geoPoint from, geoPoint to, std::int32_t unit) {
  return GreatCircleBearing(GeoLatitude(from.y), GeoLongitude(from.x), GeoLatitude(to.y), GeoLongitude(to.x), unit);
}

double NearestOnSegmentLocal(double lat0, double lon0, double cosLat0, geoPoint a, geoPoint b, geoPoint* out) {
  const double xa = Wrap(GeoLongitude(a.x) - lon0) * cosLat0;
  const double ya = GeoLatitude(a.y) - lat0;
  const double xb = Wrap(GeoLongitude(b.x) - lon0) * cosLat0;
  const double yb = GeoLatitude(b.y) - lat0;
  const double da2 = xa * xa + ya * ya;
  const double db2 = xb * xb + yb * yb;
  const double ab2 = (xb - xa) * (xb - xa) + (yb - ya) * (yb - ya);
  // The angle at A is right or obtuse, so A is nearest. A segment of zero length also ends here
  // (ab2 is 0, da2 equals db2), which keeps a zero ab2 from the division below.
  if (ab2 + da2 <= db2) {
    if (out) *out = a;
    return da2;
  }
  if (ab2 + db2 <= da2) {
    if (out) *out = b;
    return db2;
  }
  // t is the foot of the perpendicular as a fraction of AB: from P at (0, 0) with A (-1, 1) and B
  // (3, 1) it is 4 / 16 = 0.25, the point (0, 1).
  const double t = ((ya - yb) * ya + (xa - xb) * xa) / ab2;
  const double lon = Wrap(((xb - xa) * t + xa) / cosLat0 + lon0);
  const double lat = (yb - ya) * t + ya + lat0;
  if (out) *out = GeoFromRadians(lat, lon);
  const double e = (lon - lon0) * cosLat0, n = lat - lat0;
  return e * e + n * n;
}

double DistanceToSegmentKm(geoPoint p, geoPoint a, geoPoint b, geoPoint* out) {
  const double lat0 = GeoLatitude(p.y), lon0 = GeoLongitude(p.x);
  geoPoint nearest{};
  NearestOnSegmentLocal(lat0, lon0, std::cos(lat0), a, b, &nearest);
  if (out) *out = nearest;
  return GeoDistanceKm(p, nearest);
}

double NearestPointOnPolyline(const geoPoint* p, const geoPoint* points, std::int32_t n, geoPoint* nearest,
                              std::int32_t* index) {
  if (!p || !points || n < 1) return -1.0;
  if (n == 1) {
    if (nearest) *nearest = points[0];
    if (index) *index = 0;
    return GeoDistanceKm(*p, points[0]);
  }
  double best = 0;
  geoPoint bestPoint{};
  std::int32_t bestIndex = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    geoPoint q{};
    const double d = DistanceToSegmentKm(*p, points[i - 1], points[i], &q);
    if (i == 1 || d < best) {
      best = d;
      bestPoint = q;
      bestIndex = i;
    }
  }
  // A segment is recorded by its end vertex, so a nearest point equal to its start moves the index
  // back by one. With n at least 2 here, bestIndex is at least 1.
  if (bestPoint.x == points[bestIndex - 1].x && bestPoint.y == points[bestIndex - 1].y) --bestIndex;
  if (nearest) *nearest = bestPoint;
  if (index) *index = bestIndex;
  return best;
}

// The cast loses nothing: the largest 32-bit n gives 65535.
std::uint16_t OddStepRoot(std::uint32_t n) { return static_cast<std::uint16_t>(OddStepRoot64(n)); }

std::uint64_t OddStepRoot64(std::uint64_t n) {
  if (n == 0) return 0;
  if (n <= 4) {
    // Small values end early, when v reaches n.
    std::uint64_t v = 0;
    while (v * v <= n) {
      v += 2;
      if (v >= n) return v;
    }
    return v - 1;
  }
  // From 5 up v never reaches n first: the loop ends at the smallest even v
  // with v * v > n, and the result is v - 1.
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && (r > 0xFFFFFFFFull || r * r > n)) --r;
  while (r + 1 <= 0xFFFFFFFFull && (r + 1) * (r + 1) <= n) ++r;
  // r is now the whole part of the root, corrected for the rounding of double. For 100 it is 10,
  // so v is 12 and the result 11; for 10 it is 3, so v is 4 and the result 3.
  const std::uint64_t v = (r + 1) % 2 == 0 ? r + 1 : r + 2;
  return v - 1;
}

}  // namespace maplib::geo
