#include "route/geodesy.h"

#include <cmath>

namespace geodesy {

namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // 2^23
constexpr double kDegreesPerUnit = 1.0 / 8388608.0;

// Wraps an east difference once into -pi .. pi.
double WrapOnce(double v) {
  if (v < -kPi) v += kTwoPi;
  if (v > kPi) v -= kTwoPi;
  return v;
}

// Rounds a coordinate computed in doubles back to a 32-bit word. The value
// is clamped to the word's range so that a point computed from wild inputs
// (far beyond +-90 degrees of latitude) still gives a defined word.
std::uint32_t ToWord(double v) {
  double r = std::floor(v + 0.5);
  if (!(r >= 0.0)) return 0;  // also NaN
  if (r > 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(r);
}

}  // namespace

double GeoLatRadians(const geoPoint* p) {
  return (256.0 - static_cast<double>(p->y) * kDegreesPerUnit) * kDegToRad;
}

double GeoLonRadians(const geoPoint* p) {
  return (static_cast<double>(p->x) * kDegreesPerUnit - 256.0) * kDegToRad;
}

double GeoArcAngle(double lat1, double lon1, double lat2, double lon2, int inDegrees) {
  double sLat = std::sin((lat2 - lat1) * 0.5);
  double sLon = std::sin((lon2 - lon1) * 0.5);
  double h = sLat * sLat + std::cos(lat1) * std::cos(lat2) * sLon * sLon;
  // Rounding can push h a hair outside 0..1 for antipodal points (and the
  // cosines go negative for latitudes the words allow beyond the poles);
  // asin would then give NaN.
  if (h < 0.0) h = 0.0;
  if (h > 1.0) h = 1.0;
  double angle = 2.0 * std::asin(std::sqrt(h));
  return inDegrees == 1 ? angle * kRadToDeg : angle;
}

double GeoPointArcAngle(const geoPoint* a, const geoPoint* b, int inDegrees) {
  return GeoArcAngle(GeoLatRadians(a), GeoLonRadians(a), GeoLatRadians(b), GeoLonRadians(b), inDegrees);
}

double GeoDistanceKm(const geoPoint* a, const geoPoint* b) {
  return GeoPointArcAngle(a, b, 0) * kEarthRadiusKm;
}

double GeoBearingRadians(double lat1, double lon1, double lat2, double lon2, int inDegrees) {
  double d = lon2 - lon1;
  double theta = std::atan2(std::sin(d) * std::cos(lat2),
                            std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(d));
  if (theta < 0.0) theta += kTwoPi;
  // A tiny negative angle plus 2 pi rounds to 2 pi itself; a full turn is
  // due north.
  if (theta >= kTwoPi) theta = 0.0;
  if (inDegrees != 1) return theta;
  double deg = theta * kRadToDeg;
  return deg >= 360.0 ? 0.0 : deg;
}

double GeoBearing(const geoPoint* a, const geoPoint* b, int inDegrees) {
  return GeoBearingRadians(GeoLatRadians(a), GeoLonRadians(a), GeoLatRadians(b), GeoLonRadians(b), inDegrees);
}

double GeoNearestPointOnSegment(double lat0, double lon0, double cosLat0, const geoPoint* a,
                                const geoPoint* b, geoPoint* out) {
  const double c = cosLat0;
  double ax = WrapOnce(GeoLonRadians(a) - lon0);
  double bx = WrapOnce(GeoLonRadians(b) - lon0);
  double ay = GeoLatRadians(a) - lat0;
  double by = GeoLatRadians(b) - lat0;
  double axs = ax * c;
  double bxs = bx * c;
  double da = axs * axs + ay * ay;
  double db = bxs * bxs + by * by;
  double len = (bxs - axs) * (bxs - axs) + (by - ay) * (by - ay);
  if (len + da <= db) {
    if (out) *out = *a;
    return da;
  }
  if (len + db <= da) {
    if (out) *out = *b;
    return db;
  }
  double t = ((ay - by) * ay + (axs - bxs) * axs) / len;
  // At a pole the plane has no east extent (c is 0); interpolating the
  // unscaled longitudes gives the same foot without dividing by zero.
  double fx = (c != 0.0) ? ((bxs - axs) * t + axs) / c + lon0 : (bx - ax) * t + ax + lon0;
  fx = WrapOnce(fx);
  double fy = (by - ay) * t + ay + lat0;
  if (out) {
    out->y = ToWord((256.0 - fy * kRadToDeg) * kUnitsPerDegree);
    out->x = ToWord((fx * kRadToDeg + 256.0) * kUnitsPerDegree);
  }
  double ex = (fx - lon0) * c;
  double ey = fy - lat0;
  return ex * ex + ey * ey;
}

double GeoDistanceToSegmentKm(const geoPoint* p, const geoPoint* a, const geoPoint* b, geoPoint* out) {
  double lat0 = GeoLatRadians(p);
  double lon0 = GeoLonRadians(p);
  geoPoint foot{0, 0};
  GeoNearestPointOnSegment(lat0, lon0, std::cos(lat0), a, b, &foot);
  if (out) *out = foot;
  return GeoDistanceKm(p, &foot);
}

double GeoDistanceToPolylineKm(const geoPoint* p, const geoPoint* shape, int count, geoPoint* nearest,
                               int* index) {
  if (!p || !shape || count < 1) return -1.0;
  if (count == 1) {
    if (nearest) *nearest = shape[0];
    if (index) *index = 0;
    return GeoDistanceKm(p, &shape[0]);
  }
  double best = 0.0;
  int bestEnd = 0;
  geoPoint bestFoot{0, 0};
  for (int i = 1; i < count; ++i) {
    geoPoint foot{0, 0};
    double d = GeoDistanceToSegmentKm(p, &shape[i - 1], &shape[i], &foot);
    if (i == 1 || d < best) {
      best = d;
      bestEnd = i;
      bestFoot = foot;
    }
  }
  if (nearest) *nearest = bestFoot;
  if (index) *index = (bestFoot == shape[bestEnd - 1]) ? bestEnd - 1 : bestEnd;
  return best;
}

double GeoMetresPerLatUnit(std::uint32_t x) {
  geoPoint a{x, 0};
  geoPoint b{x, 1};
  return GeoDistanceKm(&a, &b) * 1000.0;
}

double GeoMetresPerLonUnit(std::uint32_t y) {
  geoPoint a{0, y};
  geoPoint b{1, y};
  return GeoDistanceKm(&a, &b) * 1000.0;
}

}  // namespace geodesy
