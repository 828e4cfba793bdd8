// Geodesy on the sphere. Every formula works in double precision; the
// conversions round by adding one half and flooring.
#include "geo/geodesy.h"

#include <cmath>

namespace maplib {
namespace {

constexpr double kUnit = 1.1920928955078125e-07;  // 2^-23 degree
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double WrapLongitude(double d) {
  if (d < -kPi) d += kTwoPi;
  if (d > kPi) d -= kTwoPi;
  return d;
}

}  // namespace

double GeoLatitude(geoPoint p) { return (256.0 - p.y * kUnit) * kDegToRad; }
double GeoLongitude(geoPoint p) { return (p.x * kUnit - 256.0) * kDegToRad; }

geoPoint GeoFromRadians(double latitude, double longitude) {
  const double y = std::floor((256.0 - latitude * kRadToDeg) * 8388608.0 + 0.5);
  const double x = std::floor((longitude * kRadToDeg + 256.0) * 8388608.0 + 0.5);
  // Values outside the 32-bit range cannot come from points on the sphere;
  // clamp them rather than convert out of range.
  auto clamp = [](double v) -> std::uint32_t {
    if (!(v >= 0.0)) return 0;
    if (v > 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
  };
  return geoPoint{clamp(x), clamp(y)};
}

double GreatCircleAngle(double lat1, double lon1, double lat2, double lon2, std::int32_t unitFlag) {
  const double s1 = std::sin((lat2 - lat1) * 0.5);
  const double s2 = std::sin((lon2 - lon1) * 0.5);
  double a = s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2;
  if (a > 1.0) a = 1.0;  // rounding can push it a hair above 1
  const double angle = 2.0 * std::asin(std::sqrt(a));
  return unitFlag == 1 ? angle * kRadToDeg : angle;
}

double GeoPointAngle(geoPoint a, geoPoint b, std::int32_t unitFlag) {
  return GreatCircleAngle(GeoLatitude(a), GeoLongitude(a), GeoLatitude(b), GeoLongitude(b), unitFlag);
}

double GeoDistanceKm(geoPoint a, geoPoint b) { return GeoPointAngle(a, b, 0) * kEarthRadiusKm; }

double GreatCircleBearing(double lat1, double lon1, double lat2, double lon2, std::int32_t unitFlag) {
  const double d = lon2 - lon1;
  double b = std::atan2(std::sin(d) * std::cos(lat2),
                        std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(d));
  if (b < 0.0) b += kTwoPi;
  return unitFlag == 1 ? b * kRadToDeg : b;
}

double GeoBearing(geoPoint from, geoPoint to, std::int32_t unitFlag) {
  return GreatCircleBearing(GeoLatitude(from), GeoLongitude(from), GeoLatitude(to), GeoLongitude(to), unitFlag);
}

double NearestOnSegmentLocal(double lat0, double lon0, double cosLat0, geoPoint a, geoPoint b,
                             geoPoint* nearest) {
  const double xa = WrapLongitude(GeoLongitude(a) - lon0) * cosLat0;
  const double ya = GeoLatitude(a) - lat0;
  const double xb = WrapLongitude(GeoLongitude(b) - lon0) * cosLat0;
  const double yb = GeoLatitude(b) - lat0;
  const double da2 = xa * xa + ya * ya;
  const double db2 = xb * xb + yb * yb;
  const double ab2 = (xb - xa) * (xb - xa) + (yb - ya) * (yb - ya);
  if (ab2 + da2 <= db2) {
    if (nearest) *nearest = a;
    return da2;
  }
  if (ab2 + db2 <= da2) {
    if (nearest) *nearest = b;
    return db2;
  }
  const double t = ((ya - yb) * ya + (xa - xb) * xa) / ab2;
  const double lon = WrapLongitude(((xb - xa) * t + xa) / cosLat0 + lon0);
  const double lat = (yb - ya) * t + ya + lat0;
  if (nearest) *nearest = GeoFromRadians(lat, lon);
  const double dx = (lon - lon0) * cosLat0;
  const double dy = lat - lat0;
  return dx * dx + dy * dy;
}

double DistanceToSegmentKm(geoPoint p, geoPoint a, geoPoint b, geoPoint* nearest) {
  const double lat0 = GeoLatitude(p);
  const double lon0 = GeoLongitude(p);
  geoPoint n{};
  NearestOnSegmentLocal(lat0, lon0, std::cos(lat0), a, b, &n);
  if (nearest) *nearest = n;
  return GeoDistanceKm(p, n);
}

double NearestPointOnPolyline(const geoPoint* p, const geoPoint* points, std::int32_t n, geoPoint* nearest,
                              std::int32_t* index) {
  if (!p || !points || n < 1) return -1.0;
  if (n == 1) {
    if (nearest) *nearest = points[0];
    if (index) *index = 0;
    return GeoDistanceKm(*p, points[0]);
  }
  double best = 0.0;
  geoPoint bestPoint{};
  std::int32_t bestIndex = 1;
  for (std::int32_t i = 1; i < n; ++i) {
    geoPoint q{};
    const double d = DistanceToSegmentKm(*p, points[i - 1], points[i], &q);
    if (i == 1 || d < best) {
      best = d;
      bestPoint = q;
      bestIndex = i;
    }
  }
  if (bestPoint.x == points[bestIndex - 1].x && bestPoint.y == points[bestIndex - 1].y) --bestIndex;
  if (nearest) *nearest = bestPoint;
  if (index) *index = bestIndex;
  return best;
}

std::uint16_t OddStepRoot(std::uint32_t n) {
  if (n == 0) return 0;
  std::uint64_t v = 0;
  while (v * v <= n) {
    v += 2;
    if (v >= n) return static_cast<std::uint16_t>(v);
  }
  return static_cast<std::uint16_t>(v - 1);
}

}  // namespace maplib
